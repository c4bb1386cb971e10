// The remote control's rows of the settings panel.
#include "board/panel_rows.h"
#include "board/settings_panel.h"

void DrawRemoteSection(PanelLayout*, SoundBoard*) {}

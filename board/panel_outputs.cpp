// The sound outputs' rows of the settings panel.
#include "board/panel_rows.h"
#include "board/settings_panel.h"

void DrawOutputSection(PanelLayout*, SoundBoard*) {}

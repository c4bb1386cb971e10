// The show view's rows of the settings panel.
#include "board/board.h"
#include "board/panel_rows.h"
#include "board/settings_panel.h"

void DrawShowSection(PanelLayout* layout, SoundBoard* board) {
  PanelHeading(layout, "本番");
  PanelSwitch(layout, "ラウドネスを揃える", &board->matchLoudness);
  PanelSwitch(layout, "ロック (Ctrl+L)", &board->showLock);
  PanelText(layout, "ロック中は右クリックが効かず、終了は2秒以内に2回");
}

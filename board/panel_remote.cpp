// The remote control's rows of the settings panel.
#include <cstdio>

#include "board/panel_osc.h"
#include "board/panel_rows.h"
#include "board/remote_command.h"
#include "board/settings_panel.h"

// Continues in the caller's layout, so the OSC and MIDI rows follow these in the same columns and
// scroll.
void DrawRemoteSection(PanelLayout* layout, SoundBoard* board) {
  PanelHeading(layout, "リモート操作");
  PanelText(layout, "コマンドで操作: zarbelle --play N / --stop N");
  PanelText(layout, "--toggle N / --stop-all / --fade-all");
  PanelText(layout, "--page P / --level % (表示中のページの音量)");
  PanelText(layout, "同じユーザーのプログラムからのみ受け付けます");
  char ignored[96];
  std::snprintf(ignored, sizeof ignored, "無視した命令: %d", IgnoredRemoteLines());
  PanelText(layout, ignored);
  DrawOscRows(layout, board);
  // Comes last because its learn button closes the panel and returns early; no row is laid out
  // after that.
  DrawMidiSection(layout, board);
}

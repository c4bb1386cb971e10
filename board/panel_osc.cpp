// The OSC rows of the settings panel: on or off, the port, open to the
// network or not, and what became of the port and of the messages.
#include "board/panel_osc.h"

#include <cstdio>

#include "board/board.h"
#include "board/osc_remote.h"
#include "board/panel_rows.h"

void DrawOscRows(PanelLayout* layout, SoundBoard* board) {
  PanelSwitch(layout, "OSC を受け付ける", &board->oscEnabled);
  PanelNumber(layout, "OSC のポート", &board->oscPort, kOscLowestPort, kOscHighestPort);
  PanelSwitch(layout, "ネットワークに開く", &board->oscNetwork);
  if (board->oscNetwork) PanelText(layout, "ネットワーク上の誰でもこのボードを操作できます");
  char line[128];
  if (!board->oscEnabled) {
    std::snprintf(line, sizeof line, "OSC: 停止中");
  } else if (OscRemoteListening()) {
    std::snprintf(line, sizeof line, "OSC: %s:%d で受信中 (購読 %d)",
                  board->oscNetwork ? "全アドレス" : "127.0.0.1", OscPortNumber(),
                  OscSubscriberCount());
  } else if (OscRemoteNotBuilt()) {
    std::snprintf(line, sizeof line, "この版のボードには OSC がありません");
  } else if (OscRemoteRefusedPort() != 0) {
    std::snprintf(line, sizeof line, "ポート %d を開けません (使用中?)", OscRemoteRefusedPort());
  } else {
    std::snprintf(line, sizeof line, "OSC: 準備中");
  }
  PanelText(layout, line);
  std::snprintf(line, sizeof line, "無視した OSC メッセージ: %d", IgnoredOscMessages());
  PanelText(layout, line);
}

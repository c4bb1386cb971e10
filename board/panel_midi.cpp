// The MIDI controllers' rows of the settings panel: each input the system
// offers with a switch, the colours of the pad lights, the learn flow and
// the bindings learned.
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/midi_control.h"
#include "board/panel_rows.h"
#include "board/settings_panel.h"

namespace {

const char* const kSystems[] = {"自動", "ALSA", "JACK"};
const char* const kLights[] = {"APC mini", "Launchpad"};
constexpr int kLabelBytes = 48;  // a port's name as the row shows it
// The ports offered, each with its row: more than may be listened to at
// once, so that any of a rig's ports can be the one chosen.
constexpr int kPortsOffered = 64;

// The name cut to fit the row, at a character's start.
void RowLabel(const char* name, bool offered, char* label, std::size_t size) {
  char cut[kLabelBytes + 1];
  std::size_t length = std::strlen(name);
  if (length > kLabelBytes) {
    length = kLabelBytes;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(cut, name, length);
  cut[length] = '\0';
  std::snprintf(label, size, "%s%s", cut, offered ? "" : " (未接続)");
}

void InputSwitch(PanelLayout* layout, SoundBoard* board, const char* name, bool offered) {
  bool on = FindMidiInput(board->midi, name) >= 0;
  char label[kLabelBytes + 32];
  RowLabel(name, offered, label, sizeof label);
  if (PanelSwitch(layout, label, &on)) SetMidiInputOn(&board->midi, name, on);
}

}  // namespace

void DrawMidiSection(PanelLayout* layout, SoundBoard* board) {
  PanelHeading(layout, "MIDI");
  if (MidiSystemsToChoose()) PanelChoice(layout, "MIDI の仕組み", kSystems, 3, &board->midi.system);
  static char offered[kPortsOffered][kMidiNameLength];
  const int count = ListMidiInputs(offered, kPortsOffered);
  if (count == 0) PanelText(layout, "MIDI 入力がありません");
  for (int i = 0; i < count; ++i) InputSwitch(layout, board, offered[i], true);
  // Inputs turned on that are not there now, to turn off.
  for (int i = 0; i < board->midi.inputCount; ++i) {
    bool there = false;
    for (int j = 0; j < count; ++j)
      there = there || std::strcmp(offered[j], board->midi.inputs[i]) == 0;
    if (!there) InputSwitch(layout, board, board->midi.inputs[i], false);
  }
  PanelChoice(layout, "パッドの色", kLights, 2, &board->midi.lights);
  PanelText(layout, "既定: ノート36-55 = ボタン, CC7/CC8 = 音量");
  PanelText(layout, "学習: ボタンか音量バーを選び、パッドを押す");
  if (PanelButton(layout, "学習")) {
    CloseSettingsPanel(board);
    StartMidiLearn(board);
    return;
  }
  char bindings[96];
  std::snprintf(bindings, sizeof bindings, "学習した割り当て: %d  無視したメッセージ: %d",
                board->midi.bindingCount, IgnoredMidiMessages());
  PanelText(layout, bindings);
  if (board->midi.bindingCount > 0 && PanelButton(layout, "割り当てを消す")) {
    ClearMidiBindings(&board->midi);
  }
}

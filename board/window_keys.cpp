/*
 * Keeps the key edges and one Escape flag between frames, so that a held key acts once. Escape
 * goes to the first thing that wants it: MIDI learn, then the settings panel, then the show lock's
 * question. With none of these it ends the board at once.
 */
#include "board/window_keys.h"

#include "board/board.h"
#include "board/board_keys.h"
#include "board/key_edges.h"
#include "board/midi_control.h"
#include "board/settings_panel.h"
#include "board/show_lock.h"
#include "platform/platform.h"

namespace {

constexpr int kWindowKeyCodes[] = {kKeyF11, kKeyL};
// Same order as kWindowKeyCodes: these values index the edges read from it.
enum WindowKey { kF11, kL, kWindowKeyCount };

struct WindowKeys {
  KeyEdges keys;
  bool escapeIgnored;  // until Escape is let go
};

WindowKeys state;

}  // namespace

void ResetWindowKeys() {
  state = WindowKeys{};
}

bool EscapeEndsBoard(SoundBoard* board) {
  if (IsKeyHeld(kKeyEscape) != 1) {
    // Letting go is what arms Escape again.
    state.escapeIgnored = false;
    return false;
  }
  if (state.escapeIgnored) return false;
  if (MidiLearnActive()) {
    CancelMidiLearn();
    state.escapeIgnored = true;
    return false;
  }
  if (SettingsPanelOpen()) {
    CloseSettingsPanel(board);
    state.escapeIgnored = true;
    return false;
  }
  if (!board->showLock) return true;
  state.escapeIgnored = true;  // each press asks once
  return EndGoesAhead(board, EndAsk::kEscape);
}

bool CloseEndsBoard(SoundBoard* board) {
  if (EndGoesAhead(board, EndAsk::kClose)) return true;
  // A non-zero result ends the board even though EndGoesAhead said no.
  return RefuseWindowClose() != 0;
}

void RunWindowKeys(SoundBoard* board) {
  ReadKeyEdges(&state.keys, kWindowKeyCodes, kWindowKeyCount);
  if (KeyWentDown(state.keys, kF11)) SetFullScreen(GetFullScreen() == 1 ? 0 : 1);
  if (KeyWentDown(state.keys, kL) && KeyHeld(board, kBoardKeyCtrl)) {
    SetShowLock(board, !board->showLock);
  }
}

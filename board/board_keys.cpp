/*
 * Samples the keyboard into one bit for each board key and finds presses and releases by comparing
 * two such sets. UpdateKeyState has to run once a frame before the questions are asked; a second
 * run in the same frame would wipe out the edges. The stop-all chord and the page keys act on a
 * press edge, so holding a key acts once.
 */
#include "board/board_keys.h"

#include "board/board.h"
#include "platform/platform.h"

namespace {

constexpr int kRowStartCodes[] = {kKey1, kKeyQ, kKeyA, kKeyZ};
constexpr int kColumns = 5;

unsigned Bit(int boardKey) {
  return 1u << boardKey;
}

bool Held(int keyCode) {
  return IsKeyHeld(keyCode) == 1;
}

}  // namespace

int SlotKeyCode(int slotOnPage) {
  // Relies on key codes running on along a row: slot 7 is row 1, column 2, so kKeyQ + 2, the E
  // key.
  return kRowStartCodes[slotOnPage / kColumns] + slotOnPage % kColumns;
}

void UpdateKeyState(SoundBoard* board) {
  unsigned down = 0;
  for (int i = 0; i < kSlotsPerPage; ++i) {
    if (Held(SlotKeyCode(i))) down |= Bit(i);
  }
  if (Held(kKeyPageUp)) down |= Bit(kBoardKeyPageUp);
  if (Held(kKeyPageDown)) down |= Bit(kBoardKeyPageDown);
  if (Held(kKeyBackspace)) down |= Bit(kBoardKeyBackspace);
  if (Held(kKeyLeftShift) || Held(kKeyRightShift)) down |= Bit(kBoardKeyShift);
  if (Held(kKeyLeftCtrl) || Held(kKeyRightCtrl)) down |= Bit(kBoardKeyCtrl);
  board->keysDownBefore = board->keysDown;
  board->keysDown = down;
}

bool KeyHeld(const SoundBoard* board, int boardKey) {
  return (board->keysDown & Bit(boardKey)) != 0;
}

bool KeyPressEdge(const SoundBoard* board, int boardKey) {
  return KeyHeld(board, boardKey) && (board->keysDownBefore & Bit(boardKey)) == 0;
}

bool KeyReleaseEdge(const SoundBoard* board, int boardKey) {
  return !KeyHeld(board, boardKey) && (board->keysDownBefore & Bit(boardKey)) != 0;
}

bool ShiftHeld(const SoundBoard* board) {
  return KeyHeld(board, kBoardKeyShift);
}

void RunStopAllChord(SoundBoard* board) {
  // Only Backspace needs the edge: Ctrl must be down by then, and pressing it later does nothing.
  if (KeyPressEdge(board, kBoardKeyBackspace) && KeyHeld(board, kBoardKeyCtrl)) {
    StopOrFadeAllSounds(board, ShiftHeld(board));
  }
}

void RunPageKeys(SoundBoard* board) {
  if (KeyPressEdge(board, kBoardKeyPageDown)) TurnPage(board, 1);
  if (KeyPressEdge(board, kBoardKeyPageUp)) TurnPage(board, -1);
}

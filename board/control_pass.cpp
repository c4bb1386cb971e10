#include "board/control_pass.h"

#include "board/board.h"
#include "board/board_keys.h"
#include "board/control_buttons.h"
#include "slots/slot.h"
#include "slots/slot_actions.h"

bool PressEdge(const SoundBoard* board) {
  return board->leftDown == 1 && board->leftDownBefore == 0;
}

bool ReleaseEdge(const SoundBoard* board) {
  return board->leftDown == 0 && board->leftDownBefore == 1;
}

bool RightPressEdge(const SoundBoard* board) {
  return board->rightDown == 1 && board->rightDownBefore == 0;
}

void UpdatePointerState(SoundBoard* board) {
  GetMousePosition(&board->mouseX, &board->mouseY);
  board->leftDownBefore = board->leftDown;
  board->rightDownBefore = board->rightDown;
  board->leftDown = (GetMouseButtons() & kMouseLeft) != 0 ? 1 : 0;
  board->rightDown = (GetMouseButtons() & kMouseRight) != 0 ? 1 : 0;
}

void RunControlPass(SoundBoard* board) {
  UpdatePointerState(board);
  UpdateKeyState(board);
  RunStopAllButton(board);
  RunStopAllChord(board);
  if (board->playMode == 1 ? PressEdge(board) : ReleaseEdge(board)) {
    TriggerSlotUnderMouse(board);
  }
  TriggerSlotsByKey(board);
  RunRepeatToggle(board);
  RunPlayModeToggle(board);
  RunPageButtons(board);
  RunPageKeys(board);
  AssignSlotUnderMouse(board);
  PlaceDroppedFiles(board);

  const int first = board->pageIndex * kSlotsPerPage;
  for (int i = first; i < first + kSlotsPerPage; ++i) {
    SoundSlot* slot = board->slots[i];
    if (slot != nullptr) slot->hovered = IsInside(slot->rect, board->mouseX, board->mouseY) ? 1 : 0;
  }
}

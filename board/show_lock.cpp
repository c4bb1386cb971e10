/*
 * Filters the frame's slot clicks and the requests to end the board while board->showLock is on.
 * The state in lock links one frame to the next: GuardSlotInput compares a click with the last one
 * it let through, and EndGoesAhead compares an ask with the one before, which DrawShowLockNotices
 * shows until it expires.
 */
#include "board/show_lock.h"

#include "board/board.h"
#include "board/control_pass.h"
#include "platform/platform.h"

namespace {

struct LockState {
  const SoundSlot* lastClicked;  // the slot the last click went to
  long long lastClickAt;
  bool endAsked;  // an end waits for its second press
  EndAsk ask;
  long long askedAt;
};

LockState lock;

bool EndStillAsked(long long now) {
  return lock.endAsked && now - lock.askedAt <= kEndConfirmTime;
}

}  // namespace

void SetShowLock(SoundBoard* board, bool on) {
  board->showLock = on;
  if (!on) lock.endAsked = false;
}

void ResetShowLock() {
  lock = LockState{};
}

// Clicks are remembered with the lock off too. A refused click does not restart the wait: with
// clicks at 0, 200 and 300 ms on one slot, the second is dropped and the third passes.
void GuardSlotInput(SoundBoard* board, SlotInput* input) {
  if (board->showLock) input->rightPressEdge = false;
  if (!input->triggerEdge) return;
  const SoundSlot* slot = FindSlotAt(SlotPageOf(board), input->mouseX, input->mouseY);
  if (slot == nullptr) return;
  const long long now = GetNowMilliseconds();
  if (board->showLock && slot == lock.lastClicked && now - lock.lastClickAt < kDoubleClickGuard) {
    input->triggerEdge = false;
    return;
  }
  lock.lastClicked = slot;
  lock.lastClickAt = now;
}

// An ask of the other kind starts over: Escape at 0 and close at 1000 ms returns false both times,
// and a close up to 3000 ms then goes ahead.
bool EndGoesAhead(SoundBoard* board, EndAsk ask) {
  if (!board->showLock) return true;
  const long long now = GetNowMilliseconds();
  if (EndStillAsked(now) && lock.ask == ask) return true;
  lock.endAsked = true;
  lock.ask = ask;
  lock.askedAt = now;
  return false;
}

void DrawShowLockNotices(const SoundBoard* board) {
  if (!board->showLock) return;
  const Colour white = MakeColour(255, 255, 255);
  const ButtonRect& mark = kShowLockMarkRect;
  DrawRect(mark.x1, mark.y1, mark.x2, mark.y2, board->colourActive, 1);
  const int markWidth = FormattedTextWidth(board->nameFont, "%s", "ロック中");
  DrawFormattedText(mark.x1 + (mark.x2 - mark.x1 - markWidth) / 2,
                    mark.y1 + (mark.y2 - mark.y1 - board->nameFontSize) / 2, white, board->nameFont,
                    "%s", "ロック中");
  // The same test as in EndGoesAhead, so the prompt goes away when the first ask expires.
  if (!EndStillAsked(GetNowMilliseconds())) return;
  const char* text = lock.ask == EndAsk::kEscape ? "終了するには2秒以内にもう一度 Esc"
                                                 : "終了するには2秒以内にもう一度閉じる";
  const int width = FormattedTextWidth(board->labelFont, "%s", text);
  const int x1 = (kScreenWidth - width) / 2 - 30;
  const int y1 = kScreenHeight / 2 - 40;
  DrawRect(x1, y1, kScreenWidth - x1, y1 + 80, board->colourActive, 1);
  DrawFormattedText((kScreenWidth - width) / 2, y1 + (80 - board->labelFontSize) / 2, white,
                    board->labelFont, "%s", text);
}

/*
 * Handles and draws the on-screen controls in the same call. A press is tested first and changes
 * the board, and the button is then drawn from the new state, so its label and colour follow in
 * the same frame. The label widths come from InitBoard, which must have run before. Stops and page
 * turns use the same board functions as the keys.
 */
#include "board/control_buttons.h"

#include "board/board.h"
#include "board/board_keys.h"
#include "board/control_pass.h"

namespace {

// Hover halo and action on a press inside; true when the action is due.
bool PressedThisFrame(const SoundBoard* board, const ButtonRect& rect) {
  // The pointer must be inside in the very frame the press begins; sliding in with the button held
  // does nothing.
  if (!IsInside(rect, board->mouseX, board->mouseY)) return false;
  return PressEdge(board);
}

void DrawButton(const SoundBoard* board, const ButtonRect& rect, Colour fill, int labelWidth,
                const char* label) {
  // The halo reaches beyond the rect, so it is drawn first and the fill then covers its middle.
  if (IsInside(rect, board->mouseX, board->mouseY)) DrawHoverHalo(board, rect);
  DrawRect(rect.x1, rect.y1, rect.x2, rect.y2, fill, 1);
  // Half of the spare room goes on each side: a label 80 wide starts (120 - 80) / 2 = 20 in, and
  // the 26 high font (70 - 26) / 2 = 22 down.
  DrawFormattedText(rect.x1 + (kButtonWidth - labelWidth) / 2,
                    rect.y1 + (kButtonHeight - board->labelFontSize) / 2, board->colourText,
                    board->labelFont, "%s", label);
}

void DrawCaption(const SoundBoard* board, const ButtonRect& rect, int captionWidth,
                 const char* caption) {
  // Sits one font height and a gap of 10 above the button: for the repeat button, 376 - 26 - 10 =
  // 340.
  DrawFormattedText(rect.x1 + (kButtonWidth - captionWidth) / 2,
                    rect.y1 - board->labelFontSize - 10, board->colourText, board->labelFont, "%s",
                    caption);
}

}  // namespace

void RunStopAllButton(SoundBoard* board) {
  if (PressedThisFrame(board, board->stopAllRect)) StopOrFadeAllSounds(board, ShiftHeld(board));
  DrawButton(board, board->stopAllRect, board->colourIdle, board->stopAllLabelWidth, "全て停止");
}

void RunRepeatToggle(SoundBoard* board) {
  DrawCaption(board, board->repeatRect, board->repeatCaptionWidth, "リピート");
  if (PressedThisFrame(board, board->repeatRect))
    board->repeatArmed = board->repeatArmed == 1 ? 0 : 1;
  const bool armed = board->repeatArmed == 1;
  DrawButton(board, board->repeatRect, armed ? board->colourActive : board->colourIdle,
             armed ? board->repeatOnWidth : board->repeatOffWidth, armed ? "有効" : "無効");
}

void RunPlayModeToggle(SoundBoard* board) {
  DrawCaption(board, board->playModeRect, board->playModeCaptionWidth, "再生方法");
  if (PressedThisFrame(board, board->playModeRect)) board->playMode = board->playMode == 1 ? 0 : 1;
  const bool press = board->playMode == 1;
  DrawButton(board, board->playModeRect, press ? board->colourActive : board->colourIdle,
             press ? board->pressWidth : board->releaseWidth, press ? "押す" : "離す");
}

void RunPageButtons(SoundBoard* board) {
  if (PressedThisFrame(board, board->nextPageRect)) TurnPage(board, 1);
  DrawButton(board, board->nextPageRect, board->colourIdle, board->nextPageLabelWidth, "次ページ");
  if (PressedThisFrame(board, board->previousPageRect)) TurnPage(board, -1);
  DrawButton(board, board->previousPageRect, board->colourIdle, board->previousPageLabelWidth,
             "前ページ");
  // Drawn after both buttons have acted, so it shows the page just turned to. It starts at the
  // same x as the label of the previous-page button, whose width is used in place of its own.
  DrawFormattedText(board->previousPageRect.x1 + (kButtonWidth - board->previousPageLabelWidth) / 2,
                    30, board->colourText, board->labelFont, "%d/%d ページ", board->pageIndex + 1,
                    kPageCount);
}

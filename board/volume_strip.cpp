/*
 * Turns a mouse row into a level in percent and a level back into a fill row, so the bar's top
 * follows the pointer. Each public pass hands RunStrip a pointer to its own level, which a drag
 * overwrites in place, and then applies that level whether or not it was dragged.
 */
#include "board/volume_strip.h"

#include "board/board.h"
#include "platform/platform.h"

namespace {

constexpr int kFrameX1 = 1220;
constexpr int kFrameY1 = 10;
constexpr int kFrameX2 = 1270;
constexpr int kFrameY2 = 710;
// kEmptyRow - kFullRow, 709 - 11; both conversions rely on the three agreeing.
constexpr int kTravel = 698;
constexpr int kFullRow = 11;
constexpr int kEmptyRow = 709;
constexpr float kDragZoneLeft = 1180.0f;   // exclusive
constexpr float kDragZoneRight = 1280.0f;  // inclusive
constexpr int kDimmedAlpha = 50;

void DrawStrip(const SoundBoard* board, float level, Colour fill) {
  DrawRect(kFrameX1, kFrameY1, kFrameX2, kFrameY2, board->colourStripFrame, 0);
  DrawRect(kFrameX1 + 1, StripFillTop(level), kFrameX2 - 1, kEmptyRow, fill, 1);
}

void RunStrip(SoundBoard* board, float* level, Colour fill, Colour text) {
  // Only the column is tested: a drag above or below the frame still counts and gives 100 or 0.
  const bool dragging = board->leftDown == 1 && static_cast<float>(board->mouseX) > kDragZoneLeft &&
                        static_cast<float>(board->mouseX) <= kDragZoneRight;
  if (dragging) {
    *level = StripLevelAt(static_cast<float>(board->mouseY));
    DrawStrip(board, *level, fill);
  } else {
    SetBlendMode(kBlendAlpha, kDimmedAlpha);
    DrawStrip(board, *level, fill);
    // Full alpha again, or whatever is drawn next would be dimmed too.
    SetBlendMode(kBlendAlpha, 255);
  }
  DrawFormattedText(static_cast<int>(kDragZoneLeft), StripFillTop(*level) - 13, text,
                    board->labelFont, "%0.0f", static_cast<double>(*level));
}

}  // namespace

float StripLevelAt(float y) {
  if (y < kFullRow) return 100.0f;
  if (y > kEmptyRow) return 0.0f;
  // y is a float, so the division keeps its fraction: row 360 gives 349 / 698 * 100 = 50.
  return static_cast<float>((kEmptyRow - y) / kTravel * 100);
}

int StripFillTop(float level) {
  const float amount = level / 100 * kTravel;
  return static_cast<int>(kEmptyRow - static_cast<double>(amount));
}

void RunMainVolumeStrip(SoundBoard* board) {
  RunStrip(board, &board->mainVolume, board->colourMainStrip, board->colourText);
  ApplyMainVolume(board);
}

void RunPage6VolumeStrip(SoundBoard* board) {
  RunStrip(board, &board->page6Volume, board->colourPage6Strip, board->colourPage6Strip);
  ApplyPage6Volume(board);
}

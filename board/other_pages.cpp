/*
 * Counts the sounds playing on pages other than the one shown and writes the count and page
 * numbers under the page indicator. The scan over all slots fills a small struct afresh on each
 * draw, so no state is kept between frames; the drawing turns that struct into two centred lines.
 */
#include "board/other_pages.h"

#include <cstdio>

#include "board/board.h"
#include "platform/platform.h"

namespace {

constexpr int kFirstLineY = 57;
constexpr int kSecondLineY = 74;

// Centres on the column starting at previousPageRect.x1, kButtonWidth wide. Text wider than that
// gives a negative offset and spills over both sides equally.
void DrawCentredInColumn(const SoundBoard* board, int y, const char* text) {
  const int width = FormattedTextWidth(board->nameFont, "%s", text);
  DrawFormattedText(board->previousPageRect.x1 + (kButtonWidth - width) / 2, y, board->colourActive,
                    board->nameFont, "%s", text);
}

}  // namespace

OtherPagesPlaying FindOtherPagesPlaying(const SoundBoard* board) {
  OtherPagesPlaying playing{};
  for (int i = 0; i < kSlotCount; ++i) {
    const int page = i / kSlotsPerPage;
    const SoundSlot* slot = board->slots[i];
    if (page == board->pageIndex || slot == nullptr || slot->soundHandle == -1) continue;
    // Only state 1 counts as playing; a loaded sound in any other state is passed over.
    if (GetSoundState(slot->soundHandle) != 1) continue;
    ++playing.sounds;
    playing.pageBits |= 1u << page;
  }
  return playing;
}

void DrawOtherPagesPlaying(const SoundBoard* board) {
  const OtherPagesPlaying playing = FindOtherPagesPlaying(board);
  if (playing.sounds == 0) return;
  char count[32];
  std::snprintf(count, sizeof count, "他で再生 %d", playing.sounds);
  DrawCentredInColumn(board, kFirstLineY, count);
  char pages[64] = "";
  int length = 0;
  for (int page = 0; page < kPageCount; ++page) {
    if ((playing.pageBits & (1u << page)) == 0) continue;
    // length both places the next number and decides the separator. Bits 0 and 2 give "1", then "
    // 3", so the line reads "1 3 ページ".
    length += std::snprintf(pages + length, sizeof pages - static_cast<unsigned>(length), "%s%d",
                            length == 0 ? "" : " ", page + 1);
  }
  std::snprintf(pages + length, sizeof pages - static_cast<unsigned>(length), " ページ");
  DrawCentredInColumn(board, kSecondLineY, pages);
}

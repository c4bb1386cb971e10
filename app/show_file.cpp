#include "app/show_file.h"

#include <cstdio>

#include "board/board.h"
#include "slots/slot.h"

namespace {

constexpr int kLowestLevelDb = -40;
constexpr int kHighestLevelDb = 12;

// The file as read at start: every line the board does not set stays.
ShowText readShow;

const char* ButtonKey(char (&key)[32], int slotNumber, const char* what) {
  std::snprintf(key, sizeof key, "button.%d.%s", slotNumber, what);
  return key;
}

}  // namespace

void ApplyShowText(const ShowText& show, SoundBoard* board) {
  board->matchLoudness = ShowFlag(show, "loudness.match", false);
  board->showLock = ShowFlag(show, "lock", false);
  char key[32];
  for (SoundSlot* slot : board->slots) {
    if (slot == nullptr) continue;
    slot->levelDb = ShowInteger(show, ButtonKey(key, slot->slotNumber, "level"), 0, kLowestLevelDb,
                                kHighestLevelDb);
  }
}

void FillShowText(const SoundBoard* board, ShowText* show) {
  SetShowFlag(show, "loudness.match", board->matchLoudness);
  SetShowFlag(show, "lock", board->showLock);
  char key[32];
  for (const SoundSlot* slot : board->slots) {
    if (slot == nullptr) continue;
    ButtonKey(key, slot->slotNumber, "level");
    if (slot->levelDb != 0) {
      SetShowInteger(show, key, slot->levelDb);
    } else {
      RemoveShowValue(show, key);
    }
  }
}

void KeepShowText(const ShowText& show) {
  readShow = show;
}

std::string ShowFileTextOf(const SoundBoard* board) {
  ShowText show = readShow;
  FillShowText(board, &show);
  return FormatShowText(show);
}

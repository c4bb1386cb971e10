#include "app/show_file.h"

#include <cstdio>

#include "board/board.h"
#include "slots/slot.h"

namespace {

// The file as read at start: every line the board does not set stays.
ShowText readShow;

// An output's device name into the board's field; "" when none is kept.
void ApplyOutputName(const ShowText& show, const char* key, char (&name)[kPathLength]) {
  const std::string* value = ShowValue(show, key);
  std::snprintf(name, sizeof name, "%s", value != nullptr ? value->c_str() : "");
}

// Kept only while one is chosen: the default has no line.
void FillOutputName(ShowText* show, const char* key, const char* name) {
  if (name[0] != '\0') {
    SetShowValue(show, key, name);
  } else {
    RemoveShowValue(show, key);
  }
}

const char* ButtonKey(char (&key)[32], int slotNumber, const char* what) {
  std::snprintf(key, sizeof key, "button.%d.%s", slotNumber, what);
  return key;
}

// A file's loudness as kept: "LUFS TRUE_PEAK SIZE MODIFIED".
void ApplyLoudness(const ShowText& show, const char* key, SoundSlot* slot) {
  const std::string* value = ShowValue(show, key);
  SlotLoudness kept{};
  if (value != nullptr && std::sscanf(value->c_str(), "%lf %lf %lld %lld", &kept.lufs,
                                      &kept.truePeakDb, &kept.size, &kept.modified) == 4) {
    kept.known = 1;
    slot->loudness = kept;
  }
}

void FillLoudness(const SoundSlot* slot, const char* key, ShowText* show) {
  const SlotLoudness& kept = slot->loudness;
  if (kept.known != 1) {
    RemoveShowValue(show, key);
    return;
  }
  char value[96];
  std::snprintf(value, sizeof value, "%.1f %.1f %lld %lld", kept.lufs, kept.truePeakDb, kept.size,
                kept.modified);
  SetShowValue(show, key, value);
}

}  // namespace

void ApplyShowText(const ShowText& show, SoundBoard* board) {
  board->matchLoudness = ShowFlag(show, "loudness.match", false);
  board->showLock = ShowFlag(show, "lock", false);
  ApplyOutputName(show, "output.main", board->outputMain);
  ApplyOutputName(show, "output.cue", board->outputCue);
  char key[32];
  for (SoundSlot* slot : board->slots) {
    if (slot == nullptr) continue;
    slot->levelDb = ShowInteger(show, ButtonKey(key, slot->slotNumber, "level"), 0, kLowestLevelDb,
                                kHighestLevelDb);
    ApplyLoudness(show, ButtonKey(key, slot->slotNumber, "loudness"), slot);
  }
}

void FillShowText(const SoundBoard* board, ShowText* show) {
  SetShowFlag(show, "loudness.match", board->matchLoudness);
  SetShowFlag(show, "lock", board->showLock);
  FillOutputName(show, "output.main", board->outputMain);
  FillOutputName(show, "output.cue", board->outputCue);
  char key[32];
  for (const SoundSlot* slot : board->slots) {
    if (slot == nullptr) continue;
    ButtonKey(key, slot->slotNumber, "level");
    if (slot->levelDb != 0) {
      SetShowInteger(show, key, slot->levelDb);
    } else {
      RemoveShowValue(show, key);
    }
    FillLoudness(slot, ButtonKey(key, slot->slotNumber, "loudness"), show);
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

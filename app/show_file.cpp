#include "app/show_file.h"

#include <cstdio>

#include "board/board.h"
#include "board/osc_remote.h"
#include "slots/slot.h"

namespace {

// The file as read at start: every line the board does not set stays.
ShowText readShow;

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

// OSC's settings are written once they differ from how the board starts,
// so that a board that never used OSC keeps its file as it was.
void FillOscSettings(const SoundBoard* board, ShowText* show) {
  const bool set = board->oscEnabled || board->oscNetwork || board->oscPort != kOscDefaultPort ||
                   ShowValue(*show, "osc.enabled") != nullptr;
  if (!set) return;
  SetShowFlag(show, "osc.enabled", board->oscEnabled);
  SetShowInteger(show, "osc.port", board->oscPort);
  SetShowFlag(show, "osc.network", board->oscNetwork);
}

}  // namespace

void ApplyShowText(const ShowText& show, SoundBoard* board) {
  board->matchLoudness = ShowFlag(show, "loudness.match", false);
  board->showLock = ShowFlag(show, "lock", false);
  board->oscEnabled = ShowFlag(show, "osc.enabled", false);
  board->oscPort = ShowInteger(show, "osc.port", kOscDefaultPort, kOscLowestPort, kOscHighestPort);
  board->oscNetwork = ShowFlag(show, "osc.network", false);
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
  FillOscSettings(board, show);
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

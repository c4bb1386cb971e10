/*
 * Keeps one level for each slot and sends the platform that level plus the loudness match, when
 * matching is on and the slot's loudness is known. The wheel pass changes one slot and sends its
 * gain at once, while ApplySlotLevels goes through all slots; both take the value from SlotGainDb,
 * so they agree.
 */
#include "board/slot_levels.h"

#include <algorithm>

#include "board/board.h"
#include "board/loudness_match.h"
#include "slots/button_rect.h"
#include "slots/slot.h"

int StepSlotLevel(int levelDb, int notches) {
  // Summed in long long, so a large notch count cannot overflow before the clamp.
  const long long stepped = static_cast<long long>(levelDb) + notches;
  return static_cast<int>(std::clamp<long long>(stepped, kLowestLevelDb, kHighestLevelDb));
}

void RunSlotWheel(SoundBoard* board) {
  // Checked before the wheel is read, so the shown level also expires in frames without a turn.
  if (board->levelShownSlot != 0 && GetNowMilliseconds() >= board->levelShownUntil) {
    board->levelShownSlot = 0;
  }
  const int notches = GetMouseWheel();
  if (notches == 0) return;
  const int first = board->pageIndex * kSlotsPerPage;
  for (int i = first; i < first + kSlotsPerPage; ++i) {
    SoundSlot* slot = board->slots[i];
    if (slot == nullptr || slot->soundHandle == -1) continue;
    if (!IsInside(slot->rect, board->mouseX, board->mouseY)) continue;
    slot->levelDb = StepSlotLevel(slot->levelDb, notches);
    board->levelShownSlot = slot->slotNumber;
    board->levelShownUntil = GetNowMilliseconds() + kLevelShownMilliseconds;
    SetSoundGainDb(slot->soundHandle, SlotGainDb(board, i));
    return;
  }
}

double SlotGainDb(const SoundBoard* board, int index) {
  const SoundSlot* slot = board->slots[index];
  if (slot == nullptr) return 0.0;
  double gain = slot->levelDb;
  if (board->matchLoudness != 0 && slot->loudness.known == 1) {
    gain += MatchGainDb(slot->loudness.lufs, slot->loudness.truePeakDb);
  }
  // Clamped after the match is added: a sum of 29 dB is sent as 24.
  return std::clamp(gain, -100.0, 24.0);
}

void ApplySlotLevels(SoundBoard* board) {
  for (int i = 0; i < kSlotCount; ++i) {
    const SoundSlot* slot = board->slots[i];
    if (slot != nullptr && slot->soundHandle != -1) {
      SetSoundGainDb(slot->soundHandle, SlotGainDb(board, i));
    }
  }
}

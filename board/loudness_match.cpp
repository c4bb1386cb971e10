/*
 * Walks the loaded slots each frame and takes each one step further: a pending request is polled,
 * and a sound not yet checked has its file's stamp compared with the stored figure, which is
 * dropped and asked for again when stale.
 */
#include "board/loudness_match.h"

#include <algorithm>
#include <cmath>

#include "board/board.h"
#include "slots/slot.h"

// Lowering ignores the peak, raising stops at the headroom: -20 LUFS with a peak of -3 dB wants 4
// dB but gets 2.
double MatchGainDb(double lufs, double truePeakDb) {
  if (!std::isfinite(lufs)) return 0.0;
  const double gain = kMatchedLufs - lufs;
  if (gain <= 0.0) return gain;
  return std::min(gain, std::max(0.0, kMatchedPeakDb - truePeakDb));
}

namespace {

void TakeMeasurement(SoundSlot* slot) {
  SoundLoudness measured{};
  const int taken = TakeSoundLoudness(slot->loudnessRequest, &measured);
  if (taken == 0) return;
  // Cleared on failure too, so a failed measurement is not polled again.
  slot->loudnessRequest = 0;
  if (taken != 1) return;
  slot->loudness = {1, measured.loudnessLufs, measured.truePeakDb, measured.size,
                    measured.modified};
}

// Whether the slot's figure is that of its file as it is now; otherwise
// its measurement is asked for.
void CheckFile(SoundSlot* slot) {
  // Adding 1 keeps handle 0 distinct from a zeroed field. Set before the stamp is read, so an
  // unreadable file is not tried every frame.
  slot->loudnessChecked = slot->soundHandle + 1;
  long long size = 0;
  long long modified = 0;
  if (GetFileStamp(slot->filePath, &size, &modified) != 0) return;
  const SlotLoudness& known = slot->loudness;
  if (known.known == 1 && known.size == size && known.modified == modified) return;
  slot->loudness = SlotLoudness{};
  const int request = RequestSoundLoudness(slot->filePath);
  if (request > 0) slot->loudnessRequest = request;
}

}  // namespace

void RunLoudnessMatch(SoundBoard* board) {
  if (board->matchLoudness == 0) return;
  int checks = 0;
  for (SoundSlot* slot : board->slots) {
    if (slot == nullptr || slot->soundHandle == -1) continue;
    if (slot->loudnessRequest != 0) {
      TakeMeasurement(slot);
    } else if (slot->loudnessChecked != slot->soundHandle + 1 && checks < kLoudnessChecksPerFrame) {
      ++checks;
      CheckFile(slot);
    }
  }
}

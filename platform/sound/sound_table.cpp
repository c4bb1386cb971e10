/*
 * Keeps loaded sounds in a growing vector whose entries are reused, and gives callers integer
 * handles instead of pointers. AddSound reserves stream rings and mixer voices first and fills an
 * entry only when all of that succeeded. FindSound checks a handle against its entry's generation.
 * Both remove calls go through ReleaseEntry, which stops the voices before the samples go and
 * moves the generation on.
 */
#include "platform/sound/sound_table.h"

#include <algorithm>
#include <utility>

namespace {

// handle = generation << kEntryBits | entry; generations wrap within 15 bits,
// so a handle is never negative.
constexpr int kEntryBits = 16;
constexpr std::size_t kMaxEntries = std::size_t{1} << kEntryBits;
constexpr std::uint32_t kGenerationMask = 0x7FFF;

// Entry 3 in generation 2 gives 2 * 65536 + 3 = 131075; FindSound splits it back into 3 and 2.
int MakeHandle(std::size_t entry, std::uint32_t generation) {
  return static_cast<int>((generation << kEntryBits) | entry);
}

void ReleaseEntry(SoundTable* table, SoundEntry* entry, SoundMixers mixers, Streamer* streamer) {
  // Stopping the voices first means the callbacks are done with the samples.
  for (int voice : entry->voices) ReleaseVoice(mixers.main, voice);
  if (entry->cueVoice >= 0) ReleaseVoice(mixers.cue, entry->cueVoice);
  // Subtracted while the sound is still as AddSound counted it, before stream is cleared.
  table->heldBytes -= LoadedSoundBytes(entry->sound);
  if (entry->sound.stream != nullptr) {
    // From here the decode thread frees the stream, so the pointer is cleared to keep
    // FreeLoadedSound off it.
    RemoveStream(streamer, entry->sound.stream);
    entry->sound.stream = nullptr;
  }
  FreeLoadedSound(&entry->sound);
  // Kept aside because the reset below would put it back to 0, making old handles match again.
  std::uint32_t generation = (entry->generation + 1) & kGenerationMask;
  *entry = SoundEntry{};
  entry->generation = generation;
}

}  // namespace

int AddSound(SoundTable* table, SoundMixers mixers, Streamer* streamer, LoadedSound* sound,
             int voiceCount) {
  SoundMixer* mixer = mixers.main;
  int count = std::clamp(voiceCount, 1, kMaxVoicesPerSound);
  auto freeEntry = std::find_if(table->entries.begin(), table->entries.end(),
                                [](const SoundEntry& entry) { return !entry.used; });
  std::size_t index = static_cast<std::size_t>(freeEntry - table->entries.begin());
  const bool full = freeEntry == table->entries.end() && table->entries.size() >= kMaxEntries;
  // The extra stream voice is for the cue. The rings must exist before AddStream shares the sound
  // with the decode thread.
  if (full || (sound->stream != nullptr && !AddStreamVoices(sound->stream, count + 1))) {
    FreeLoadedSound(sound);
    return -1;
  }
  std::vector<int> voices;
  for (int i = 0; i < count; ++i) {
    const int voice = AcquireVoice(mixer);
    if (voice < 0) {
      for (int taken : voices) ReleaseVoice(mixer, taken);
      FreeLoadedSound(sound);
      return -1;
    }
    voices.push_back(voice);
  }
  const int cueVoice = AcquireVoice(mixers.cue);
  if (cueVoice < 0) {
    for (int taken : voices) ReleaseVoice(mixer, taken);
    FreeLoadedSound(sound);
    return -1;
  }
  // Growing the vector may invalidate freeEntry and the SoundEntry pointers FindSound has handed
  // out; index stays usable.
  if (freeEntry == table->entries.end()) table->entries.emplace_back();
  SoundEntry& entry = table->entries[index];
  entry.used = true;
  entry.sound = *sound;
  *sound = LoadedSound{};
  table->heldBytes += LoadedSoundBytes(entry.sound);
  entry.voices = std::move(voices);
  entry.cueVoice = cueVoice;
  if (entry.sound.stream != nullptr) AddStream(streamer, entry.sound.stream);
  return MakeHandle(index, entry.generation);
}

SoundEntry* FindSound(SoundTable* table, int handle) {
  if (handle < 0) return nullptr;
  std::size_t index = static_cast<std::size_t>(handle) & (kMaxEntries - 1);
  std::uint32_t generation = static_cast<std::uint32_t>(handle) >> kEntryBits;
  if (index >= table->entries.size()) return nullptr;
  SoundEntry& entry = table->entries[index];
  if (!entry.used || entry.generation != generation) return nullptr;
  return &entry;
}

void RemoveSound(SoundTable* table, SoundMixers mixers, Streamer* streamer, int handle) {
  SoundEntry* entry = FindSound(table, handle);
  if (entry != nullptr) ReleaseEntry(table, entry, mixers, streamer);
}

void RemoveAllSounds(SoundTable* table, SoundMixers mixers, Streamer* streamer) {
  for (SoundEntry& entry : table->entries) {
    if (entry.used) ReleaseEntry(table, &entry, mixers, streamer);
  }
}

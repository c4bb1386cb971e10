#include "platform/sound/sound_table.h"

#include <algorithm>
#include <utility>

namespace {

// handle = generation << kSlotBits | slot; generations wrap within 15 bits,
// so a handle is never negative.
constexpr int kSlotBits = 16;
constexpr std::size_t kMaxSlots = std::size_t{1} << kSlotBits;
constexpr std::uint32_t kGenerationMask = 0x7FFF;

int MakeHandle(std::size_t slot, std::uint32_t generation) {
  return static_cast<int>((generation << kSlotBits) | slot);
}

void ReleaseSlot(SoundTable* table, SoundEntry* slot, SoundMixers mixers, Streamer* streamer) {
  // Stopping the voices first means the callbacks are done with the samples.
  for (int voice : slot->voices) ReleaseVoice(mixers.main, voice);
  if (slot->cueVoice >= 0) ReleaseVoice(mixers.cue, slot->cueVoice);
  table->heldBytes -= LoadedSoundBytes(slot->sound);
  if (slot->sound.stream != nullptr) {
    RemoveStream(streamer, slot->sound.stream);
    slot->sound.stream = nullptr;
  }
  FreeLoadedSound(&slot->sound);
  std::uint32_t generation = (slot->generation + 1) & kGenerationMask;
  *slot = SoundEntry{};
  slot->generation = generation;
}

}  // namespace

int AddSound(SoundTable* table, SoundMixers mixers, Streamer* streamer, LoadedSound* sound,
             int voiceCount) {
  SoundMixer* mixer = mixers.main;
  int count = std::clamp(voiceCount, 1, kMaxVoicesPerSound);
  auto freeSlot = std::find_if(table->slots.begin(), table->slots.end(),
                               [](const SoundEntry& slot) { return !slot.used; });
  std::size_t index = static_cast<std::size_t>(freeSlot - table->slots.begin());
  const bool full = freeSlot == table->slots.end() && table->slots.size() >= kMaxSlots;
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
  if (freeSlot == table->slots.end()) table->slots.emplace_back();
  SoundEntry& slot = table->slots[index];
  slot.used = true;
  slot.sound = *sound;
  *sound = LoadedSound{};
  table->heldBytes += LoadedSoundBytes(slot.sound);
  slot.voices = std::move(voices);
  slot.cueVoice = cueVoice;
  if (slot.sound.stream != nullptr) AddStream(streamer, slot.sound.stream);
  return MakeHandle(index, slot.generation);
}

SoundEntry* FindSound(SoundTable* table, int handle) {
  if (handle < 0) return nullptr;
  std::size_t index = static_cast<std::size_t>(handle) & (kMaxSlots - 1);
  std::uint32_t generation = static_cast<std::uint32_t>(handle) >> kSlotBits;
  if (index >= table->slots.size()) return nullptr;
  SoundEntry& slot = table->slots[index];
  if (!slot.used || slot.generation != generation) return nullptr;
  return &slot;
}

void RemoveSound(SoundTable* table, SoundMixers mixers, Streamer* streamer, int handle) {
  SoundEntry* slot = FindSound(table, handle);
  if (slot != nullptr) ReleaseSlot(table, slot, mixers, streamer);
}

void RemoveAllSounds(SoundTable* table, SoundMixers mixers, Streamer* streamer) {
  for (SoundEntry& slot : table->slots) {
    if (slot.used) ReleaseSlot(table, &slot, mixers, streamer);
  }
}

// The handles of loaded sounds. A handle names a slot and the slot's
// generation, which moves on when the sound is deleted: a deleted handle
// stays invalid even after its slot holds another sound. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sdl/sound_decode.h"
#include "platform/sdl/sound_mixer.h"

constexpr int kMaxVoicesPerSound = 16;

struct SoundSlot {
  DecodedSound sound;
  std::vector<int> voices;  // the mixer's voices this sound plays on, in turn
  std::size_t next_voice = 0;
  float gain = 1.0f;
  std::uint32_t generation = 0;
  bool used = false;
};

struct SoundTable {
  std::vector<SoundSlot> slots;
};

// Takes over the decoded sound and gives it voice_count voices (1 to
// kMaxVoicesPerSound); -1, with the sound freed, when no handle is left.
int AddSound(SoundTable* table, SoundMixer* mixer, DecodedSound* sound, int voice_count);
// The slot of a live handle, or null.
SoundSlot* FindSound(SoundTable* table, int handle);
// Stops the sound's voices, frees them and its samples, and ends the handle.
void RemoveSound(SoundTable* table, SoundMixer* mixer, int handle);
void RemoveAllSounds(SoundTable* table, SoundMixer* mixer);

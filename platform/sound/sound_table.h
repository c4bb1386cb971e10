// The handles of loaded sounds. A handle names a entry and the entry's
// generation, which moves on when the sound is deleted: a deleted handle
// stays invalid even after its entry holds another sound. Main thread only.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/sound_decode.h"
#include "platform/sound/sound_mixer.h"
#include "platform/sound/sound_stream.h"

constexpr int kMaxVoicesPerSound = 16;

struct SoundEntry {
  LoadedSound sound;
  std::vector<int> voices;  // the mixer's voices this sound plays on, in turn
  // The cue mixer's voice its preview plays on; a streamed sound has one
  // stream voice more than voices for it, the last.
  int cueVoice = -1;
  std::size_t nextVoice = 0;
  float gain = 1.0f;  // from SetSoundVolume's level
  float trim = 1.0f;  // from SetSoundGainDb, on top of gain
  // The device frames counted through the whole file, for a sound whose
  // file only estimates its length: -1 until the survey has counted them.
  std::shared_ptr<std::atomic<std::int64_t>> counted;
  std::uint32_t generation = 0;
  bool used = false;
};

struct SoundTable {
  std::vector<SoundEntry> entries;
  std::size_t heldBytes = 0;  // decoded sample bytes of every sound
};

// The two mixers: the main output's and the cue's (previews).
struct SoundMixers {
  SoundMixer* main;
  SoundMixer* cue;
};

// Takes over the loaded sound and gives it voiceCount voices (1 to
// kMaxVoicesPerSound) and one cue voice; a streamed sound goes on the
// streamer's list. -1, with the sound freed, when no handle or memory is
// left.
int AddSound(SoundTable* table, SoundMixers mixers, Streamer* streamer, LoadedSound* sound,
             int voiceCount);
// The entry of a live handle, or null.
SoundEntry* FindSound(SoundTable* table, int handle);
// Stops the sound's voices, frees them and its samples, and ends the handle.
void RemoveSound(SoundTable* table, SoundMixers mixers, Streamer* streamer, int handle);
void RemoveAllSounds(SoundTable* table, SoundMixers mixers, Streamer* streamer);

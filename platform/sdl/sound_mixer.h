// The voices of every loaded sound and the one function that mixes them into
// the device's buffer: the callback of the audio device.
#pragma once

#include <SDL2/SDL_audio.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// The device format every sound is decoded to and mixed in.
constexpr SDL_AudioFormat kMixFormat = AUDIO_S16SYS;
constexpr int kMixChannels = 2;
constexpr int kMixFrequency = 48000;  // asked for; the device may choose another
constexpr int kMixBufferFrames = 512;

struct StreamVoice;

// One playback of a decoded sound. The samples belong to the sound, not to
// the voice; a voice that is not playing may still point at them. A voice
// of a streamed sound plays the sound's head from samples, then its ring.
struct MixVoice {
  const std::int16_t* samples = nullptr;  // interleaved stereo frames
  std::uint32_t frames = 0;
  std::uint32_t position = 0;  // the next frame to mix
  float gain = 1.0f;           // at the start of the next block
  float target_gain = 1.0f;    // reached, in a straight line, by its end
  bool playing = false;
  bool loop = false;
  StreamVoice* stream = nullptr;  // null for a sound decoded whole
  std::uint32_t serial = 0;       // which start this is
  bool report_start = false;      // the timing trace waits for its first mix
};

struct SoundMixer {
  // Held by the audio callback while it mixes (well under a millisecond) and
  // by the main thread while it changes voices. Never held while calling
  // into SDL's audio functions.
  std::mutex lock;
  std::vector<MixVoice> voices;  // grows under the lock, never shrinks
  std::vector<int> free_voices;  // main thread only
};

// Main thread. The index of a stopped voice for a new sound.
int AcquireVoice(SoundMixer* mixer);
// Main thread. Stops the voice and makes it free for another sound.
void ReleaseVoice(SoundMixer* mixer, int voice);

// Writes frames of interleaved stereo: the sum of every playing voice, each
// times its gain, saturated to 16 bits. Voices that run out stop or, when
// looping, start over; a streamed voice whose ring is empty stays silent
// until the decode thread catches up. The caller holds the lock.
void MixVoices(MixVoice* voices, std::size_t count, std::int16_t* out, int frames);

// The audio device's callback; user_data is the SoundMixer. Fills the
// whole buffer.
void SDLCALL MixSoundCallback(void* user_data, Uint8* stream, int length);

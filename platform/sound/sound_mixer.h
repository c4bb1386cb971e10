// The voices of every loaded sound and the one function that mixes them into
// the device's buffer: the callback of the audio device.
#pragma once

#include <SDL_audio.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// The device format every sound is decoded to and mixed in.
constexpr SDL_AudioFormat kMixFormat = AUDIO_S16SYS;
constexpr int kMixChannels = 2;
// One frame of mixed samples: a 16-bit sample for each channel.
constexpr std::size_t kMixFrameBytes = kMixChannels * sizeof(std::int16_t);
constexpr int kMixFrequency = 48000;  // asked for; the device may choose another
constexpr int kMixBufferFrames = 512;
// A gain change, and the end of a stopped sound, ramp over this many frames
// (about 5 ms) in a straight line instead of jumping.
constexpr int kRampFrames = 256;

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
  // A fade-out: the voice's frames are also multiplied by an envelope that
  // falls in a straight line from fade_level to 0 over fade_frames; the
  // voice stops when fade_left reaches 0. No fade while fade_frames is 0.
  float fade_level = 1.0f;
  std::uint32_t fade_frames = 0;
  std::uint32_t fade_left = 0;
};

struct SoundMixer {
  // Held by the audio callback while it mixes (well under a millisecond) and
  // by the main thread while it changes voices. Never held while calling
  // into SDL's audio functions.
  std::mutex lock;
  std::vector<MixVoice> voices;  // grows under the lock, never shrinks
  std::vector<int> free_voices;  // main thread only
  // The last frames of voices that were stopped, already ramped down to
  // silence: tail[0] is added to the next frame the device is given.
  float tail[kRampFrames * kMixChannels] = {};
  int tail_frames = 0;
};

// Main thread. The index of a stopped voice for a new sound.
int AcquireVoice(SoundMixer* mixer);
// Main thread. Stops the voice (ramped, as StopVoice does) and makes it
// free for another sound.
void ReleaseVoice(SoundMixer* mixer, int voice);

// Stops a playing voice at once, as far as anyone asking can tell: its next
// kRampFrames, ramped down from its gain to silence, go into the mixer's
// tail, which the next mixes play out. The voice may be started again right
// away; its samples are not read any more. The caller holds the lock.
void StopVoice(SoundMixer* mixer, MixVoice* voice);
// Fades a playing voice out over frames (at least 1), starting from where
// its envelope is now, so that a fade over a fade never jumps. The caller
// holds the lock.
void FadeOutVoice(MixVoice* voice, std::uint32_t frames);

// Writes frames of interleaved stereo: the sum of every playing voice, each
// times its gain (and fade envelope), and of the tail of stopped ones,
// saturated to 16 bits. Voices that run out stop or, when looping, start
// over; a streamed voice whose ring is empty stays silent until the decode
// thread catches up. The caller holds the lock.
void MixVoices(SoundMixer* mixer, std::int16_t* out, int frames);

// The audio device's callback; user_data is the SoundMixer. Fills the
// whole buffer.
void SDLCALL MixSoundCallback(void* user_data, Uint8* stream, int length);

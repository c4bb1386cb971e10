// The voices of every loaded sound and the one function that mixes them into
// the device's buffer: the callback of the audio device.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The device format every sound is decoded to and mixed in.
// Signed 16-bit samples in the machine's own byte order (SDL's AUDIO_S16SYS
// on the little-endian machines the board runs on).
constexpr std::uint16_t kMixFormat = 0x8010;
constexpr int kMixChannels = 2;
// One frame of mixed samples: a 16-bit sample for each channel.
constexpr std::size_t kMixFrameBytes = kMixChannels * sizeof(std::int16_t);
constexpr int kMixFrequency = 48000;  // asked for; the device may choose another
// The device's buffer, asked for: 2.7 ms at 48 kHz. A click waits for the
// next buffer and then plays through it, so this is most of what lies
// between a press and the sound; bench/ measures that it still plays
// without a gap on a busy machine.
constexpr int kMixBufferFrames = 128;
// A gain change, and the end of a stopped sound, ramp over this many frames
// (about 5 ms) in a straight line instead of jumping.
constexpr int kRampFrames = 256;

struct StreamVoice;

// One playback of a decoded sound. The samples belong to the sound, not to
// the voice; a voice that is not playing may still point at them. A voice
// of a streamed sound plays the sound's head from samples, then its ring.
//
// Who touches what: the fields the main thread sets up for a start (and
// StopVoice, FadeOutVoice) are written under the mixer's lock, which the
// audio thread holds while it mixes; the audio thread alone moves a playing
// voice on (position, gain, fadeLeft) and ends it. level and playing are
// atomics, read and written without the lock.
struct MixVoice {
  const std::int16_t* samples = nullptr;  // interleaved stereo frames; main, under the lock
  std::uint32_t frames = 0;               // main, under the lock
  std::uint32_t position = 0;  // the next frame to mix; audio (main resets it under the lock)
  float gain = 1.0f;           // at the start of the next block; audio (main sets it at a start)
  // The gain the voice moves to, in a straight line over the next block:
  // written by the main thread at any time, without the lock (the board
  // sets every slot's level on every frame), read by the audio thread.
  std::atomic<float> level{1.0f};
  // Written by both under the lock, and by the audio thread when the voice
  // ends; GetSoundState reads it without the lock.
  std::atomic<bool> playing{false};
  bool loop = false;              // main, under the lock
  StreamVoice* stream = nullptr;  // null for a sound decoded whole; main, under the lock
  std::uint32_t serial = 0;       // which start this is; main, under the lock
  bool reportStart = false;       // the timing trace waits for its first mix; both, under the lock
  // A fade-out: the voice's frames are also multiplied by an envelope that
  // falls in a straight line from fadeLevel to 0 over fadeFrames; the
  // voice stops when fadeLeft reaches 0. No fade while fadeFrames is 0.
  // Set by the main thread under the lock; fadeLeft counted down by the
  // audio thread.
  float fadeLevel = 1.0f;
  std::uint32_t fadeFrames = 0;
  std::uint32_t fadeLeft = 0;
};

// Voices are made in blocks that never move once made, so that making one
// for a new sound never moves a voice the audio thread is mixing: the
// audio thread mixes the first voiceCount of them, the main thread makes
// them and raises voiceCount only once a voice is ready.
constexpr int kVoiceBlockSize = 64;
constexpr int kMaxVoiceBlocks = 16384;  // a million voices, 128 KB of pointers

struct SoundMixer {
  // Held by the audio callback while it mixes (well under a millisecond)
  // and by the main thread while it starts, stops or fades a voice or frees
  // one: a few fields written, or a 5 ms ramp mixed for a stop. Never held
  // while calling into SDL's audio functions, nor for a level change or a
  // state query, which are atomics.
  std::mutex lock;
  std::unique_ptr<MixVoice[]> blocks[kMaxVoiceBlocks];  // made by the main thread
  std::atomic<int> voiceCount{0};  // raised by the main thread (release), read by audio
  std::vector<int> freeVoices;     // main thread only
  // The last frames of voices that were stopped, already ramped down to
  // silence: tail[0] is added to the next frame the device is given.
  // Under the lock.
  float tail[kRampFrames * kMixChannels] = {};
  int tailFrames = 0;
  // The audio thread's own notes for the timing trace: buffers mixed and
  // the longest a callback took, in nanoseconds.
  std::uint64_t callbacks = 0;
  std::uint64_t worstCallback = 0;
};

// The voice at index (below voiceCount).
inline MixVoice& VoiceAt(SoundMixer* mixer, int index) {
  return mixer->blocks[index / kVoiceBlockSize][index % kVoiceBlockSize];
}

// Sets the voice to a stopped one with default settings. The caller holds
// the lock, or the audio thread is not running.
void ResetVoice(MixVoice* voice);
// Main thread, with the device closed: frees every voice.
void ClearVoices(SoundMixer* mixer);

// Main thread. The index of a stopped voice for a new sound, or -1 when no
// memory is left. Takes no lock.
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

// What the audio device runs for each buffer: takes the lock and mixes
// every voice into the whole of out.
void MixSoundInto(SoundMixer* mixer, std::int16_t* out, int frames);

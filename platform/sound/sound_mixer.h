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
// Who touches what is written at each field: main (the board's calls) and
// mix, whoever holds the mixer's lock: the output device's callback on the
// audio thread, the outputs' clock while no device calls back (see
// sound_output.h), or main itself in the few places SoundMixer::lock
// names. The main thread never writes a field mix owns: it posts its
// starts, stops and fades as commands (see PostVoiceCommand), which mix
// applies before its next block.
struct MixVoice {
  // mix only, down to the fade.
  const std::int16_t* samples = nullptr;  // interleaved stereo frames
  std::uint32_t frames = 0;
  std::uint32_t position = 0;  // the next frame to mix
  float gain = 1.0f;           // at the start of the next block
  // The gain the voice moves to, in a straight line over the next block:
  // main writes it at any time, without a lock (the board sets every
  // button's level on every frame, and only a change is stored); mix reads
  // it once a block, and ResetVoice sets it.
  std::atomic<float> level{1.0f};
  bool playing = false;
  bool loop = false;
  StreamVoice* stream = nullptr;  // null for a sound decoded whole
  std::uint32_t serial = 0;       // which start this is
  bool reportStart = false;       // the timing trace waits for its first mix
  // A fade-out: the voice's frames are also multiplied by an envelope that
  // falls in a straight line from fadeLevel to 0 over fadeFrames; the
  // voice stops when fadeLeft reaches 0. No fade while fadeFrames is 0.
  float fadeLevel = 1.0f;
  std::uint32_t fadeFrames = 0;
  std::uint32_t fadeLeft = 0;
  // Whether the voice plays, as the board sees it at once: the start it
  // last asked for (0 after a stop), main only; and the last start that
  // ended by itself (ran out or faded out), mix writes, main reads. The
  // voice plays while asked is not 0 and has not ended.
  std::uint32_t asked = 0;
  std::atomic<std::uint32_t> ended{0};
  bool askedLoop = false;  // main only: whether the start it asked for loops

  // Where the voice is, for the board to show: frames mixed of the current
  // start (a streamed voice counts every pass, one decoded whole only the
  // current one), and the frames its fade has left (0 when not fading).
  // mix counts (mixedFrames, mix only) and publishes them after each block,
  // with the start they belong to; main reads the three shown ones.
  std::uint64_t mixedFrames = 0;
  std::atomic<std::uint32_t> shownSerial{0};
  std::atomic<std::uint64_t> shownFrames{0};
  std::atomic<std::uint32_t> shownFadeLeft{0};
};

// What the main thread asks of a voice.
struct VoiceCommand {
  enum Kind : std::uint8_t { kStart, kStop, kFade };
  Kind kind = kStart;
  int voice = 0;
  // A start: the voice's samples, stream, serial, gain and loop; whether
  // the timing trace notes its first mix.
  const std::int16_t* samples = nullptr;
  std::uint32_t frames = 0;
  StreamVoice* stream = nullptr;
  std::uint32_t serial = 0;
  float gain = 1.0f;
  bool loop = false;
  bool reportStart = false;
  std::uint32_t fadeFrames = 0;  // a fade: its length
  // When it was posted (steady clock, ns; set by PostVoiceCommand): a mix
  // that makes up for time gone by applies it only from that moment on.
  std::int64_t postedAt = 0;
};

// Voices are made in blocks that never move once made, so that making one
// for a new sound never moves a voice the audio thread is mixing: the
// audio thread mixes the first voiceCount of them, the main thread makes
// them and raises voiceCount only once a voice is ready.
constexpr int kVoiceBlockSize = 64;
constexpr int kMaxVoiceBlocks = 16384;  // a million voices, 128 KB of pointers
// Commands posted and not yet applied, at most (the board posts a few a
// frame; a stop of the whole board a few hundred).
constexpr std::uint32_t kCommandRing = 1024;

struct SoundMixer {
  // Held by mix while it applies the commands and mixes a buffer (well
  // under a millisecond), and by main only to free a voice (a sound
  // deleted: the commands, and a stop that ramps the voice into the tail),
  // to apply the commands itself when the ring of them is full (nothing has
  // mixed for a while), and when the device is closed. Never held while
  // calling into SDL's audio functions, and never while waiting for
  // anything: what main does under it is as short as a block's mix.
  std::mutex lock;
  // Made by main once each (AcquireVoice), never moved or freed while
  // anything mixes; mix reads the voices below voiceCount.
  std::unique_ptr<MixVoice[]> blocks[kMaxVoiceBlocks];
  std::atomic<int> voiceCount{0};  // main raises it (release) once a voice is made; mix reads
  std::vector<int> freeVoices;     // main only
  // The commands: cell n % kCommandRing holds command n. main writes
  // commands [posted, ...) and raises posted; mix applies [applied, posted)
  // and raises applied. Neither waits for the other.
  VoiceCommand commands[kCommandRing];
  std::atomic<std::uint32_t> posted{0};   // main writes (release); mix reads
  std::atomic<std::uint32_t> applied{0};  // mix writes (release); main reads
  // The last frames of voices that were stopped, already ramped down to
  // silence: tail[0] is added to the next frame the device is given. mix
  // only.
  float tail[kRampFrames * kMixChannels] = {};
  int tailFrames = 0;
  // The callback's own notes while the timing trace runs: buffers mixed
  // and the longest a callback took, in nanoseconds. The device's callback
  // writes them (MixSoundInto, under the lock); main reads and clears them
  // once the device is closed, for the trace the benchmarks read.
  std::uint64_t callbacks = 0;
  std::uint64_t worstCallback = 0;
  // The limiter on the sum (see LimitSum): the gain it applies now and the
  // frames it holds that gain before letting it rise again. mix only.
  float limiterGain = 1.0f;
  int limiterHold = 0;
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
// free for another sound; once this returns, the audio thread no longer
// reads its samples. Takes the lock.
void ReleaseVoice(SoundMixer* mixer, int voice);

// Main thread. Hands the command to the audio thread, which applies it
// before its next mix. Takes no lock unless kCommandRing are waiting.
void PostVoiceCommand(SoundMixer* mixer, const VoiceCommand& command);
// Main thread: whether the voice plays, as far as the board can tell.
bool VoicePlays(const MixVoice& voice);
// Applies every command posted so far. The caller holds the lock.
void ApplyVoiceCommands(SoundMixer* mixer);
// Applies, in order, the commands posted up to postedBy (steady clock, ns)
// and leaves the later ones waiting. The caller holds the lock.
void ApplyVoiceCommandsUntil(SoundMixer* mixer, std::int64_t postedBy);

// Stops a playing voice at once: its next kRampFrames, ramped down from
// its gain to silence, go into the mixer's tail, which the next mixes play
// out. The voice may be started again right away; its samples are not
// read any more. The caller holds the lock.
void StopVoice(SoundMixer* mixer, MixVoice* voice);
// Fades a playing voice out over frames (at least 1), starting from where
// its envelope is now, so that a fade over a fade never jumps. The caller
// holds the lock.
void FadeOutVoice(MixVoice* voice, std::uint32_t frames);

// Writes frames of interleaved stereo: the sum of every playing voice, each
// times its gain (and fade envelope), and of the tail of stopped ones,
// limited to 16 bits (see LimitSum). Voices that run out stop or, when looping, start
// over; a streamed voice whose ring is empty stays silent until the decode
// thread catches up. The caller holds the lock.
void MixVoices(SoundMixer* mixer, std::int16_t* out, int frames);

// A sum past full scale is turned down rather than clipped: each frame's
// gain is at most what keeps it within 16 bits, falls towards a loud frame
// over kLimiterAttackFrames of the block before it, is held for
// kLimiterHoldFrames after the last frame that needed it, and then rises
// back to 1, by 1 / kLimiterReleaseFrames a frame. A sum that never passes full
// scale is left exactly as it is. frames interleaved stereo frames of sum,
// at most one mixing block. The caller holds the lock.
constexpr int kLimiterAttackFrames = 64;
constexpr int kLimiterHoldFrames = 480;
constexpr int kLimiterReleaseFrames = 4800;
void LimitSum(SoundMixer* mixer, float* sum, int frames);

// What the audio device runs for each buffer: takes the lock, applies the
// commands posted and mixes every voice into the whole of out.
void MixSoundInto(SoundMixer* mixer, std::int16_t* out, int frames);
// The same for frames that should have played at postedBy (steady clock,
// ns), mixed late to make up for a device that stopped calling back:
// commands posted after that moment wait for a later mix, so that a sound
// started during the gap plays from its start, not from where the gap
// began.
void MixSoundUntil(SoundMixer* mixer, std::int16_t* out, int frames, std::int64_t postedBy);

#include "platform/sound/sound_mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <new>

#include "platform/common/timing_trace.h"
#include "platform/sound/sound_stream.h"

namespace {

// Mixing goes block by block through a float sum on the stack; a gain change
// ramps over one block instead of clicking.
constexpr int kBlockFrames = kRampFrames;

// The next frames of the voice that follow each other in memory, at most
// most; none when it has run out (it then stops or starts over) or when its
// ring is empty for now.
struct Span {
  const std::int16_t* samples = nullptr;
  int frames = 0;
  bool fromRing = false;
  StreamSpan ring;  // what was peeked of the ring, when fromRing
};

// The voice has ended by itself, or been stopped: the board sees it ended.
void EndVoice(MixVoice* voice) {
  voice->playing = false;
  voice->ended.store(voice->serial, std::memory_order_release);
}

Span NextSpan(MixVoice* voice, int most) {
  Span span;
  if (voice->position < voice->frames) {
    std::uint32_t left = voice->frames - voice->position;
    span.samples = voice->samples + std::size_t{voice->position} * kMixChannels;
    span.frames = static_cast<int>(std::min<std::uint32_t>(left, most));
    return span;
  }
  if (voice->stream == nullptr) {
    voice->position = 0;
    if (!voice->loop) EndVoice(voice);
    return span;
  }
  StreamSpan ready = PeekStream(voice->stream, voice->serial, most);
  if (ready.ended) {
    voice->position = 0;
    EndVoice(voice);
  } else if (ready.frames == 0) {
    CountStreamUnderrun();
  }
  span.samples = ready.samples;
  span.frames = ready.frames;
  span.fromRing = true;
  span.ring = ready;
  return span;
}

// Adds count frames from in, times the gain that moves by step each frame,
// to to. Returns the gain after the last frame.
float AddFrames(const std::int16_t* in, float* to, int count, float gain, float step) {
  for (int i = 0; i < count; ++i) {
    gain += step;
    to[2 * i] += in[2 * i] * gain;
    to[2 * i + 1] += in[2 * i + 1] * gain;
  }
  return gain;
}

// The same for a fading voice: each frame is also multiplied by the fade
// envelope, which falls by one step a frame; the voice stops once it has
// reached 0.
float AddFadingFrames(MixVoice* voice, const std::int16_t* in, float* to, int count, float gain,
                      float step) {
  const float perFrame = voice->fadeLevel / static_cast<float>(voice->fadeFrames);
  std::uint32_t left = voice->fadeLeft;
  for (int i = 0; i < count; ++i) {
    gain += step;
    const float scale = gain * perFrame * static_cast<float>(left--);
    to[2 * i] += in[2 * i] * scale;
    to[2 * i + 1] += in[2 * i + 1] * scale;
  }
  voice->fadeLeft = left;
  if (left == 0) {
    EndVoice(voice);
    voice->position = 0;
    if (voice->stream != nullptr) EndStreamStart(voice->stream, voice->serial);
  }
  return gain;
}

// Adds up to frames of the voice to sum, advancing it, its gain moving in a
// straight line to target.
void AddVoice(MixVoice* voice, float* sum, int frames, float target) {
  if (voice->frames == 0) {
    EndVoice(voice);
    return;
  }
  float gain = voice->gain;
  const float step = (target - voice->gain) / frames;
  int done = 0;
  while (done < frames && voice->playing) {
    Span span = NextSpan(voice, frames - done);
    if (span.frames == 0) {
      if (span.fromRing) break;  // silent until the ring fills
      continue;
    }
    float* to = sum + static_cast<std::size_t>(done) * kMixChannels;
    int count = span.frames;
    if (voice->fadeFrames == 0) {
      gain = AddFrames(span.samples, to, count, gain, step);
    } else {
      count = static_cast<int>(std::min<std::uint32_t>(count, voice->fadeLeft));
      gain = AddFadingFrames(voice, span.samples, to, count, gain, step);
    }
    done += count;
    voice->mixedFrames += static_cast<std::uint64_t>(count);
    if (span.fromRing) {
      ConsumeStream(voice->stream, span.ring, count);
    } else if (voice->playing) {
      voice->position += static_cast<std::uint32_t>(count);
    }
  }
  voice->gain = target;
}

std::int16_t Saturate(float value) {
  if (value >= 32767.0f) return 32767;
  if (value <= -32768.0f) return -32768;
  return static_cast<std::int16_t>(std::lrint(value));
}

// What the board reads of the voice after a mix (see MixVoice).
void PublishVoice(MixVoice* voice) {
  const std::uint64_t frames = voice->stream != nullptr ? voice->mixedFrames : voice->position;
  voice->shownFrames.store(frames, std::memory_order_relaxed);
  voice->shownFadeLeft.store(voice->fadeFrames != 0 ? voice->fadeLeft : 0,
                             std::memory_order_relaxed);
  voice->shownSerial.store(voice->serial, std::memory_order_release);
}

// Plays the first frames of the tail into sum and moves the rest up.
void AddTail(SoundMixer* mixer, float* sum, int frames) {
  const int count = std::min(frames, mixer->tailFrames);
  float* tail = mixer->tail;
  for (int i = 0; i < count * kMixChannels; ++i) sum[i] += tail[i];
  const int rest = mixer->tailFrames - count;
  std::copy(tail + count * kMixChannels, tail + mixer->tailFrames * kMixChannels, tail);
  std::fill(tail + rest * kMixChannels, tail + mixer->tailFrames * kMixChannels, 0.0f);
  mixer->tailFrames = rest;
}

}  // namespace

void ResetVoice(MixVoice* voice) {
  voice->samples = nullptr;
  voice->frames = 0;
  voice->position = 0;
  voice->gain = 1.0f;
  voice->level.store(1.0f, std::memory_order_relaxed);
  voice->playing = false;
  voice->loop = false;
  voice->stream = nullptr;
  voice->serial = 0;
  voice->reportStart = false;
  voice->fadeLevel = 1.0f;
  voice->fadeFrames = 0;
  voice->fadeLeft = 0;
  voice->asked = 0;
  voice->ended.store(0, std::memory_order_release);
  voice->askedLoop = false;
  voice->mixedFrames = 0;
  voice->shownSerial.store(0, std::memory_order_relaxed);
  voice->shownFrames.store(0, std::memory_order_relaxed);
  voice->shownFadeLeft.store(0, std::memory_order_relaxed);
}

void ClearVoices(SoundMixer* mixer) {
  const int count = mixer->voiceCount.load(std::memory_order_relaxed);
  mixer->voiceCount.store(0, std::memory_order_release);
  for (int block = 0; block * kVoiceBlockSize < count; ++block) mixer->blocks[block].reset();
  mixer->freeVoices.clear();
  mixer->posted.store(0, std::memory_order_relaxed);
  mixer->applied.store(0, std::memory_order_relaxed);
  mixer->tailFrames = 0;
  mixer->limiterGain = 1.0f;
  mixer->limiterHold = 0;
  std::fill(std::begin(mixer->tail), std::end(mixer->tail), 0.0f);
}

void StopVoice(SoundMixer* mixer, MixVoice* voice) {
  if (voice->playing) {
    // Everything the tail holds starts at the next frame played, and so
    // does the voice: its ramp is added in from tail[0].
    const float keptGain = voice->gain;
    AddVoice(voice, mixer->tail, kRampFrames, 0.0f);
    mixer->tailFrames = kRampFrames;
    voice->gain = keptGain;
  }
  voice->playing = false;
  voice->position = 0;
  voice->fadeFrames = 0;
  voice->fadeLeft = 0;
  voice->fadeLevel = 1.0f;
}

void FadeOutVoice(MixVoice* voice, std::uint32_t frames) {
  if (!voice->playing || frames == 0) return;
  float level = 1.0f;
  if (voice->fadeFrames != 0) {
    level = voice->fadeLevel / static_cast<float>(voice->fadeFrames) *
            static_cast<float>(voice->fadeLeft);
  }
  voice->fadeLevel = level;
  voice->fadeFrames = frames;
  voice->fadeLeft = frames;
}

int AcquireVoice(SoundMixer* mixer) {
  if (!mixer->freeVoices.empty()) {
    int voice = mixer->freeVoices.back();
    mixer->freeVoices.pop_back();
    return voice;
  }
  const int count = mixer->voiceCount.load(std::memory_order_relaxed);
  const int block = count / kVoiceBlockSize;
  if (block >= kMaxVoiceBlocks) return -1;
  if (count % kVoiceBlockSize == 0) {
    // A new block, made before the audio thread can see any voice of it.
    mixer->blocks[block].reset(new (std::nothrow) MixVoice[kVoiceBlockSize]);
    if (mixer->blocks[block] == nullptr) return -1;
  }
  mixer->voiceCount.store(count + 1, std::memory_order_release);
  return count;
}

void ReleaseVoice(SoundMixer* mixer, int voice) {
  {
    // What was posted for the voice is applied first: the stop that
    // follows ramps out whatever it plays by then.
    std::lock_guard<std::mutex> hold(mixer->lock);
    ApplyVoiceCommands(mixer);
    StopVoice(mixer, &VoiceAt(mixer, voice));
    ResetVoice(&VoiceAt(mixer, voice));
  }
  mixer->freeVoices.push_back(voice);
}

void PostVoiceCommand(SoundMixer* mixer, const VoiceCommand& command) {
  const std::uint32_t posted = mixer->posted.load(std::memory_order_relaxed);
  if (posted - mixer->applied.load(std::memory_order_acquire) >= kCommandRing) {
    // The device has not called back for a while (it is gone, or the
    // machine is starved): the commands are applied here instead.
    std::lock_guard<std::mutex> hold(mixer->lock);
    ApplyVoiceCommands(mixer);
  }
  VoiceCommand& cell = mixer->commands[posted % kCommandRing];
  cell = command;
  cell.postedAt = std::chrono::steady_clock::now().time_since_epoch().count();
  mixer->posted.store(posted + 1, std::memory_order_release);
}

bool VoicePlays(const MixVoice& voice) {
  return voice.asked != 0 && voice.ended.load(std::memory_order_acquire) != voice.asked;
}

void ApplyVoiceCommands(SoundMixer* mixer) {
  ApplyVoiceCommandsUntil(mixer, std::numeric_limits<std::int64_t>::max());
}

void ApplyVoiceCommandsUntil(SoundMixer* mixer, std::int64_t postedBy) {
  const std::uint32_t posted = mixer->posted.load(std::memory_order_acquire);
  std::uint32_t applied = mixer->applied.load(std::memory_order_relaxed);
  for (; applied != posted; ++applied) {
    const VoiceCommand& command = mixer->commands[applied % kCommandRing];
    if (command.postedAt > postedBy) break;
    MixVoice* voice = &VoiceAt(mixer, command.voice);
    switch (command.kind) {
      case VoiceCommand::kStart:
        voice->samples = command.samples;
        voice->frames = command.frames;
        voice->position = 0;
        voice->gain = command.gain;
        voice->loop = command.loop;
        voice->stream = command.stream;
        voice->serial = command.serial;
        voice->reportStart = command.reportStart;
        voice->fadeLevel = 1.0f;
        voice->fadeFrames = 0;
        voice->fadeLeft = 0;
        voice->playing = true;
        voice->mixedFrames = 0;
        PublishVoice(voice);
        break;
      case VoiceCommand::kStop:
        StopVoice(mixer, voice);
        // The decoder of a streamed voice stops too, unless the board has
        // started the voice again since.
        if (voice->stream != nullptr) EndStreamStart(voice->stream, voice->serial);
        break;
      case VoiceCommand::kFade:
        FadeOutVoice(voice, command.fadeFrames);
        if (voice->playing) PublishVoice(voice);
        break;
    }
  }
  mixer->applied.store(applied, std::memory_order_release);
}

void MixVoices(SoundMixer* mixer, std::int16_t* out, int frames) {
  float sum[kBlockFrames * kMixChannels];
  for (int start = 0; start < frames; start += kBlockFrames) {
    int block = std::min(kBlockFrames, frames - start);
    std::fill(sum, sum + block * kMixChannels, 0.0f);
    const int count = mixer->voiceCount.load(std::memory_order_acquire);
    bool heard = false;
    for (int i = 0; i < count; ++i) {
      MixVoice& voice = VoiceAt(mixer, i);
      if (!voice.playing) continue;
      heard = true;
      AddVoice(&voice, sum, block, voice.level.load(std::memory_order_relaxed));
      PublishVoice(&voice);
    }
    if (mixer->tailFrames > 0) {
      heard = true;
      AddTail(mixer, sum, block);
    }
    std::int16_t* to = out + static_cast<std::size_t>(start) * kMixChannels;
    // Nothing playing and the limiter at rest: silence, as the sum would give.
    if (!heard && mixer->limiterGain == 1.0f) {
      std::fill(to, to + block * kMixChannels, std::int16_t{0});
      continue;
    }
    LimitSum(mixer, sum, block);
    for (int i = 0; i < block * kMixChannels; ++i) to[i] = Saturate(sum[i]);
  }
}

void LimitSum(SoundMixer* mixer, float* sum, int frames) {
  // The most gain each frame may have, then (going backwards) the fall
  // ahead of each loud frame.
  float most[kBlockFrames];
  bool loud = false;
  for (int i = 0; i < frames; ++i) {
    float need = 1.0f;
    for (int c = 0; c < kMixChannels; ++c) {
      const float value = sum[i * kMixChannels + c];
      if (value > 32767.0f) need = std::min(need, 32767.0f / value);
      if (value < -32768.0f) need = std::min(need, -32768.0f / value);
    }
    most[i] = need;
    loud = loud || need < 1.0f;
  }
  if (!loud && mixer->limiterGain == 1.0f) return;
  constexpr float kAttackStep = 1.0f / kLimiterAttackFrames;
  constexpr float kReleaseStep = 1.0f / kLimiterReleaseFrames;
  for (int i = frames - 2; i >= 0; --i) most[i] = std::min(most[i], most[i + 1] + kAttackStep);
  float gain = mixer->limiterGain;
  int hold = mixer->limiterHold;
  for (int i = 0; i < frames; ++i) {
    if (most[i] < 1.0f) hold = kLimiterHoldFrames;
    if (most[i] <= gain) {
      gain = most[i];
    } else if (hold > 0) {
      --hold;
    } else {
      gain = std::min({1.0f, most[i], gain + kReleaseStep});
    }
    sum[i * kMixChannels] *= gain;
    sum[i * kMixChannels + 1] *= gain;
  }
  mixer->limiterGain = gain;
  mixer->limiterHold = hold;
}

void MixSoundUntil(SoundMixer* mixer, std::int16_t* out, int frames, std::int64_t postedBy) {
  std::lock_guard<std::mutex> hold(mixer->lock);
  ApplyVoiceCommandsUntil(mixer, postedBy);
  MixVoices(mixer, out, frames);
}

void MixSoundInto(SoundMixer* mixer, std::int16_t* out, int frames) {
  const bool tracing = TimingTraceOn();
  const std::uint64_t begun = tracing ? TraceClock() : 0;
  std::lock_guard<std::mutex> hold(mixer->lock);
  ApplyVoiceCommands(mixer);
  MixVoices(mixer, out, frames);
  if (!tracing) return;
  const std::uint64_t finished = TraceClock();
  ++mixer->callbacks;
  mixer->worstCallback = std::max(mixer->worstCallback, finished - begun);
  const int count = mixer->voiceCount.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i) {
    MixVoice& voice = VoiceAt(mixer, i);
    if (!voice.reportStart) continue;
    voice.reportStart = false;
    TraceEvent(TraceKind::kFirstMix, voice.serial, begun, finished);
  }
}

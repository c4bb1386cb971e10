#include "platform/sound/sound_mixer.h"

#include <algorithm>
#include <cmath>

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
  bool from_ring = false;
};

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
    voice->playing = voice->loop;
    return span;
  }
  StreamSpan ready = PeekStream(voice->stream, voice->serial, most);
  if (ready.ended) {
    voice->position = 0;
    voice->playing = false;
  } else if (ready.frames == 0) {
    CountStreamUnderrun();
  }
  span.samples = ready.samples;
  span.frames = ready.frames;
  span.from_ring = true;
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
  const float per_frame = voice->fade_level / static_cast<float>(voice->fade_frames);
  std::uint32_t left = voice->fade_left;
  for (int i = 0; i < count; ++i) {
    gain += step;
    const float scale = gain * per_frame * static_cast<float>(left--);
    to[2 * i] += in[2 * i] * scale;
    to[2 * i + 1] += in[2 * i + 1] * scale;
  }
  voice->fade_left = left;
  if (left == 0) {
    voice->playing = false;
    voice->position = 0;
    if (voice->stream != nullptr) RequestStreamStop(voice->stream);
  }
  return gain;
}

// Adds up to frames of the voice to sum, advancing it.
void AddVoice(MixVoice* voice, float* sum, int frames) {
  if (voice->frames == 0) {
    voice->playing = false;
    return;
  }
  float gain = voice->gain;
  const float step = (voice->target_gain - voice->gain) / frames;
  int done = 0;
  while (done < frames && voice->playing) {
    Span span = NextSpan(voice, frames - done);
    if (span.frames == 0) {
      if (span.from_ring) break;  // silent until the ring fills
      continue;
    }
    float* to = sum + static_cast<std::size_t>(done) * kMixChannels;
    int count = span.frames;
    if (voice->fade_frames == 0) {
      gain = AddFrames(span.samples, to, count, gain, step);
    } else {
      count = static_cast<int>(std::min<std::uint32_t>(count, voice->fade_left));
      gain = AddFadingFrames(voice, span.samples, to, count, gain, step);
    }
    done += count;
    if (span.from_ring) {
      ConsumeStream(voice->stream, count);
    } else if (voice->playing) {
      voice->position += static_cast<std::uint32_t>(count);
    }
  }
  voice->gain = voice->target_gain;
}

std::int16_t Saturate(float value) {
  if (value >= 32767.0f) return 32767;
  if (value <= -32768.0f) return -32768;
  return static_cast<std::int16_t>(std::lrint(value));
}

// Plays the first frames of the tail into sum and moves the rest up.
void AddTail(SoundMixer* mixer, float* sum, int frames) {
  const int count = std::min(frames, mixer->tail_frames);
  float* tail = mixer->tail;
  for (int i = 0; i < count * kMixChannels; ++i) sum[i] += tail[i];
  const int rest = mixer->tail_frames - count;
  std::copy(tail + count * kMixChannels, tail + mixer->tail_frames * kMixChannels, tail);
  std::fill(tail + rest * kMixChannels, tail + mixer->tail_frames * kMixChannels, 0.0f);
  mixer->tail_frames = rest;
}

}  // namespace

void StopVoice(SoundMixer* mixer, MixVoice* voice) {
  if (voice->playing) {
    // Everything the tail holds starts at the next frame played, and so
    // does the voice: its ramp is added in from tail[0].
    const float kept_gain = voice->target_gain;
    voice->target_gain = 0.0f;
    AddVoice(voice, mixer->tail, kRampFrames);
    mixer->tail_frames = kRampFrames;
    voice->gain = kept_gain;
    voice->target_gain = kept_gain;
  }
  voice->playing = false;
  voice->position = 0;
  voice->fade_frames = 0;
  voice->fade_left = 0;
  voice->fade_level = 1.0f;
}

void FadeOutVoice(MixVoice* voice, std::uint32_t frames) {
  if (!voice->playing || frames == 0) return;
  float level = 1.0f;
  if (voice->fade_frames != 0) {
    level = voice->fade_level / static_cast<float>(voice->fade_frames) *
            static_cast<float>(voice->fade_left);
  }
  voice->fade_level = level;
  voice->fade_frames = frames;
  voice->fade_left = frames;
}

int AcquireVoice(SoundMixer* mixer) {
  if (!mixer->free_voices.empty()) {
    int voice = mixer->free_voices.back();
    mixer->free_voices.pop_back();
    return voice;
  }
  std::lock_guard<std::mutex> hold(mixer->lock);
  mixer->voices.emplace_back();
  return static_cast<int>(mixer->voices.size() - 1);
}

void ReleaseVoice(SoundMixer* mixer, int voice) {
  {
    std::lock_guard<std::mutex> hold(mixer->lock);
    StopVoice(mixer, &mixer->voices[voice]);
    mixer->voices[voice] = MixVoice{};
  }
  mixer->free_voices.push_back(voice);
}

void MixVoices(SoundMixer* mixer, std::int16_t* out, int frames) {
  float sum[kBlockFrames * kMixChannels];
  for (int start = 0; start < frames; start += kBlockFrames) {
    int block = std::min(kBlockFrames, frames - start);
    std::fill(sum, sum + block * kMixChannels, 0.0f);
    for (MixVoice& voice : mixer->voices) {
      if (voice.playing) AddVoice(&voice, sum, block);
    }
    if (mixer->tail_frames > 0) AddTail(mixer, sum, block);
    std::int16_t* to = out + static_cast<std::size_t>(start) * kMixChannels;
    for (int i = 0; i < block * kMixChannels; ++i) to[i] = Saturate(sum[i]);
  }
}

void SDLCALL MixSoundCallback(void* user_data, Uint8* stream, int length) {
  auto* mixer = static_cast<SoundMixer*>(user_data);
  int frames = length / static_cast<int>(kMixChannels * sizeof(std::int16_t));
  const bool tracing = TimingTraceOn();
  const std::uint64_t begun = tracing ? TraceClock() : 0;
  std::lock_guard<std::mutex> hold(mixer->lock);
  MixVoices(mixer, reinterpret_cast<std::int16_t*>(stream), frames);
  if (!tracing) return;
  const std::uint64_t finished = TraceClock();
  for (MixVoice& voice : mixer->voices) {
    if (!voice.report_start) continue;
    voice.report_start = false;
    TraceEvent(TraceKind::kFirstMix, voice.serial, begun, finished);
  }
}

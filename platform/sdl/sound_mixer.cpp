/*
 * Sums the playing voices into the device's buffer on the audio thread and hands out the slots
 * they occupy. MixSoundCallback holds the mixer's lock while MixVoices works through the blocks;
 * for each voice AddVoice asks NextSpan for runs of frames, taken first from the samples in memory
 * and then from the stream, if there is one. The free list is used outside the lock, so
 * AcquireVoice and ReleaseVoice must stay on one thread.
 */
#include "platform/sdl/sound_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/sdl/sound_stream.h"
#include "platform/sdl/timing_trace.h"

namespace {

// Mixing goes block by block through a float sum on the stack; a gain change
// ramps over one block (about 5 ms) instead of clicking.
constexpr int kBlockFrames = 256;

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
  // A looping voice rewinds and returns an empty span that is not from the ring, which tells
  // AddVoice to ask again; a one-shot voice stops here.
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

// Adds up to frames of the voice to sum, advancing it.
void AddVoice(MixVoice* voice, float* sum, int frames) {
  // Without this check, a looping voice with no frames and no stream would rewind forever while
  // the lock is held.
  if (voice->frames == 0) {
    voice->playing = false;
    return;
  }
  float gain = voice->gain;
  // The ramp spans the whole block: from 0 to 1 over 256 frames, each frame adds 1/256.
  float step = (voice->target_gain - voice->gain) / frames;
  int done = 0;
  while (done < frames && voice->playing) {
    Span span = NextSpan(voice, frames - done);
    if (span.frames == 0) {
      if (span.from_ring) break;  // silent until the ring fills
      continue;
    }
    const std::int16_t* in = span.samples;
    float* to = sum + static_cast<std::size_t>(done) * kMixChannels;
    for (int i = 0; i < span.frames; ++i) {
      gain += step;
      to[2 * i] += in[2 * i] * gain;
      to[2 * i + 1] += in[2 * i + 1] * gain;
    }
    done += span.frames;
    if (span.from_ring) {
      ConsumeStream(voice->stream, span.frames);
    } else {
      voice->position += static_cast<std::uint32_t>(span.frames);
    }
  }
  // Lands exactly on the target despite float rounding, or when the voice ran out partway through
  // the ramp.
  voice->gain = voice->target_gain;
}

// Clamps before the cast, so a loud sum such as 40000 becomes 32767 instead of wrapping.
std::int16_t Saturate(float value) {
  if (value >= 32767.0f) return 32767;
  if (value <= -32768.0f) return -32768;
  return static_cast<std::int16_t>(std::lrint(value));
}

}  // namespace

int AcquireVoice(SoundMixer* mixer) {
  if (!mixer->free_voices.empty()) {
    int voice = mixer->free_voices.back();
    mixer->free_voices.pop_back();
    return voice;
  }
  // Growing the array can move every voice, so the callback must not be reading it.
  std::lock_guard<std::mutex> hold(mixer->lock);
  mixer->voices.emplace_back();
  return static_cast<int>(mixer->voices.size() - 1);
}

void ReleaseVoice(SoundMixer* mixer, int voice) {
  {
    std::lock_guard<std::mutex> hold(mixer->lock);
    mixer->voices[voice] = MixVoice{};
  }
  mixer->free_voices.push_back(voice);
}

void MixVoices(MixVoice* voices, std::size_t count, std::int16_t* out, int frames) {
  float sum[kBlockFrames * kMixChannels];
  // A buffer of 600 frames is mixed as 256, 256 and 88.
  for (int start = 0; start < frames; start += kBlockFrames) {
    int block = std::min(kBlockFrames, frames - start);
    std::fill(sum, sum + block * kMixChannels, 0.0f);
    for (std::size_t v = 0; v < count; ++v) {
      if (voices[v].playing) AddVoice(&voices[v], sum, block);
    }
    std::int16_t* to = out + static_cast<std::size_t>(start) * kMixChannels;
    for (int i = 0; i < block * kMixChannels; ++i) to[i] = Saturate(sum[i]);
  }
}

void SDLCALL MixSoundCallback(void* user_data, Uint8* stream, int length) {
  auto* mixer = static_cast<SoundMixer*>(user_data);
  int frames = length / static_cast<int>(kMixChannels * sizeof(std::int16_t));
  const bool tracing = TimingTraceOn();
  // Read before taking the lock, so the traced time includes any wait for it.
  const std::uint64_t begun = tracing ? TraceClock() : 0;
  std::lock_guard<std::mutex> hold(mixer->lock);
  MixVoices(mixer->voices.data(), mixer->voices.size(), reinterpret_cast<std::int16_t*>(stream),
            frames);
  if (!tracing) return;
  const std::uint64_t finished = TraceClock();
  for (MixVoice& voice : mixer->voices) {
    // The flag is cleared under the same lock, so a start is reported once.
    if (!voice.report_start) continue;
    voice.report_start = false;
    TraceEvent(TraceKind::kFirstMix, voice.serial, begun, finished);
  }
}

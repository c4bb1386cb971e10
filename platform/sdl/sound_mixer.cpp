#include "platform/sdl/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace {

// Mixing goes block by block through a float sum on the stack; a gain change
// ramps over one block (about 5 ms) instead of clicking.
constexpr int kBlockFrames = 256;

// Adds up to frames of the voice to sum, advancing it.
void AddVoice(MixVoice* voice, float* sum, int frames) {
  if (voice->frames == 0) {
    voice->playing = false;
    return;
  }
  float gain = voice->gain;
  float step = (voice->target_gain - voice->gain) / frames;
  int done = 0;
  while (done < frames && voice->playing) {
    std::uint32_t left = voice->frames - voice->position;
    int count = static_cast<int>(std::min<std::uint32_t>(left, frames - done));
    const std::int16_t* in = voice->samples + std::size_t{voice->position} * kMixChannels;
    float* to = sum + static_cast<std::size_t>(done) * kMixChannels;
    for (int i = 0; i < count; ++i) {
      gain += step;
      to[2 * i] += in[2 * i] * gain;
      to[2 * i + 1] += in[2 * i + 1] * gain;
    }
    done += count;
    voice->position += count;
    if (voice->position >= voice->frames) {
      voice->position = 0;
      voice->playing = voice->loop;
    }
  }
  voice->gain = voice->target_gain;
}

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
  std::lock_guard<std::mutex> hold(mixer->lock);
  MixVoices(mixer->voices.data(), mixer->voices.size(), reinterpret_cast<std::int16_t*>(stream),
            frames);
}

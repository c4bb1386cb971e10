#include "platform/sound/sound_output.h"

#include <SDL.h>

#include "platform/sound/sound_mixer.h"

namespace {

static_assert(kMixFormat == AUDIO_S16SYS, "the mixer's samples are SDL's native 16-bit ones");

SDL_AudioDeviceID device = 0;

// What a PulseAudio stream holds queued at most, in milliseconds.
constexpr const char* kServerLatencyMs = "8";

void SDLCALL MixCallback(void* mixer, Uint8* stream, int length) {
  const int frames = length / static_cast<int>(kMixFrameBytes);
  MixSoundInto(static_cast<SoundMixer*>(mixer), reinterpret_cast<std::int16_t*>(stream), frames);
}

}  // namespace

void RaiseDecodeThreadPriority() {
  // A failure (no right to it) leaves the thread as it was.
  SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
}

bool OpenSoundOutput(SoundMixer* mixer, int* rate, std::uint16_t* format, int* channels) {
  if (device != 0) return false;
  // The name desktop sound settings list the stream under; some drivers
  // read it when the audio subsystem starts.
  SDL_SetHint(SDL_HINT_APP_NAME, "Zarbelle");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Zarbelle");
  // Through PulseAudio (or PipeWire's PulseAudio server) SDL asks for a
  // stream that queues no more than one of our buffers, so every buffer
  // must reach the server before the one before it has played out: a
  // wait of a few milliseconds anywhere is a gap. The stream is given
  // room for a few buffers instead (bench/pulse_latency.sh weighs the
  // latency against the gaps). A latency the user's environment sets is
  // kept.
  SDL_setenv("PULSE_LATENCY_MSEC", kServerLatencyMs, 0);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  // SDL converts if the hardware wants another format or buffer size.
  SDL_AudioSpec wanted = {};
  wanted.freq = kMixFrequency;
  wanted.format = kMixFormat;
  wanted.channels = kMixChannels;
  wanted.samples = kMixBufferFrames;
  wanted.callback = MixCallback;
  wanted.userdata = mixer;
  SDL_AudioSpec obtained = {};
  device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0 || obtained.format != kMixFormat || obtained.channels != kMixChannels ||
      obtained.freq <= 0) {
    if (device != 0) SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  *rate = obtained.freq;
  *format = obtained.format;
  *channels = obtained.channels;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void CloseSoundOutput() {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

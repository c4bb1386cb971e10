#include "platform/sound/sound_output.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/sound/sound_mixer.h"

namespace {

static_assert(kMixFormat == AUDIO_S16SYS, "the mixer's samples are SDL's native 16-bit ones");

SDL_AudioDeviceID device = 0;
// Set once the device is being closed: a callback after that plays silence
// and leaves the mixer alone.
std::atomic<bool> closing{false};
// A close that did not end in time: the device is left to the process's end.
bool leftOpen = false;
// How long the close of a device may take before it is left behind. A sound
// server that hangs (stopped, or waiting on a dead device) would otherwise
// keep the board's exit waiting for as long as it hangs.
constexpr Uint32 kCloseWaitMilliseconds = 1000;

struct PendingClose {
  SDL_AudioDeviceID device;
  SDL_sem* done;
};

int SDLCALL CloseOnHelper(void* data) {
  PendingClose* close = static_cast<PendingClose*>(data);
  SDL_CloseAudioDevice(close->device);
  SDL_SemPost(close->done);
  return 0;
}

// What a PulseAudio stream holds queued at most, in milliseconds.
constexpr const char* kServerLatencyMs = "8";

void SDLCALL MixCallback(void* mixer, Uint8* stream, int length) {
  if (closing.load(std::memory_order_acquire)) {
    std::memset(stream, 0, static_cast<std::size_t>(length));
    return;
  }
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
  // A callback running now ends before the flag is set; every later one
  // leaves the mixer alone. Only the callback itself holds this lock.
  SDL_LockAudioDevice(device);
  closing.store(true, std::memory_order_release);
  SDL_UnlockAudioDevice(device);
  // The close waits for the device's thread, which waits on the sound
  // server: on a helper thread, waited for only so long.
  static PendingClose pending;
  pending = {device, SDL_CreateSemaphore(0)};
  SDL_Thread* helper =
      pending.done != nullptr ? SDL_CreateThread(CloseOnHelper, "sound close", &pending) : nullptr;
  device = 0;
  if (helper == nullptr) {
    CloseOnHelper(&pending);
  } else if (SDL_SemWaitTimeout(pending.done, kCloseWaitMilliseconds) != 0) {
    // Left behind: its semaphore stays for the helper, the audio subsystem
    // stays up (quitting it would wait for the same thread again).
    SDL_DetachThread(helper);
    leftOpen = true;
    std::fprintf(stderr,
                 "zarbelle: the sound device did not close within a second (a sound "
                 "server that hangs?); ending without it\n");
    return;
  } else {
    SDL_WaitThread(helper, nullptr);
  }
  if (pending.done != nullptr) SDL_DestroySemaphore(pending.done);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  closing.store(false, std::memory_order_release);
}

bool SoundOutputLeftOpen() {
  return leftOpen;
}

// The sound half of the platform layer: the one audio device of the run and
// the operations on loaded sounds. Everything here runs on the main thread;
// only MixSoundCallback runs on the audio thread.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <mutex>

#include "platform/platform.h"
#include "platform/sdl/sound_decode.h"
#include "platform/sdl/sound_device.h"
#include "platform/sdl/sound_mixer.h"
#include "platform/sdl/sound_table.h"
#include "platform/sdl/sound_volume.h"

namespace {

struct SoundSystem {
  bool open = false;
  SoundMixer mixer;
  SoundTable table;
};

SoundSystem& System() {
  static SoundSystem system;
  return system;
}

// The slot of a live handle while the device is open, or null.
SoundSlot* Find(int handle) {
  SoundSystem& system = System();
  return system.open ? FindSound(&system.table, handle) : nullptr;
}

}  // namespace

bool OpenSoundDevice() {
  SoundSystem& system = System();
  if (system.open) return true;
  // The name desktop sound settings list the stream under; some drivers
  // read it when the audio subsystem starts.
  SDL_SetHint(SDL_HINT_APP_NAME, "Zarbelle");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Zarbelle");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_OPUS);
  // About 10 ms a buffer; SDL converts if the hardware wants another format
  // or buffer size, and only the rate may differ from what is asked.
  if (Mix_OpenAudioDevice(kMixFrequency, kMixFormat, kMixChannels, kMixBufferFrames, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || format != kMixFormat ||
      channels != kMixChannels) {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(0);
  Mix_HookMusic(MixSoundCallback, &system.mixer);
  system.open = true;
  return true;
}

void CloseSoundDevice() {
  SoundSystem& system = System();
  if (!system.open) return;
  Mix_HookMusic(nullptr, nullptr);
  RemoveAllSounds(&system.table, &system.mixer);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  {
    std::lock_guard<std::mutex> hold(system.mixer.lock);
    system.mixer.voices.clear();
  }
  system.mixer.free_voices.clear();
  system.open = false;
}

int LoadSound(const char* path, int playbackBuffers) {
  SoundSystem& system = System();
  if (!system.open) return -1;
  DecodedSound sound;
  if (!DecodeSoundFile(path, &sound)) return -1;
  return AddSound(&system.table, &system.mixer, &sound, playbackBuffers);
}

// Every start begins at the first frame, whatever fromStart says.
int StartSound(int sound, int playType, int fromStart) {
  (void)fromStart;
  SoundSlot* slot = Find(sound);
  if (slot == nullptr || (playType != kPlayOnce && playType != kPlayLoop)) return -1;
  int voice = slot->voices[slot->next_voice];
  slot->next_voice = (slot->next_voice + 1) % slot->voices.size();
  SoundMixer& mixer = System().mixer;
  std::lock_guard<std::mutex> hold(mixer.lock);
  MixVoice& playing = mixer.voices[voice];
  playing.samples = slot->sound.samples;
  playing.frames = slot->sound.frames;
  playing.position = 0;
  playing.gain = slot->gain;
  playing.target_gain = slot->gain;
  playing.loop = playType == kPlayLoop;
  playing.playing = true;
  return 0;
}

int GetSoundState(int sound) {
  SoundSlot* slot = Find(sound);
  if (slot == nullptr) return -1;
  SoundMixer& mixer = System().mixer;
  std::lock_guard<std::mutex> hold(mixer.lock);
  for (int voice : slot->voices) {
    if (mixer.voices[voice].playing) return 1;
  }
  return 0;
}

int StopSound(int sound) {
  SoundSlot* slot = Find(sound);
  if (slot == nullptr) return -1;
  SoundMixer& mixer = System().mixer;
  std::lock_guard<std::mutex> hold(mixer.lock);
  for (int voice : slot->voices) mixer.voices[voice].playing = false;
  return 0;
}

int SetSoundVolume(int level, int sound) {
  SoundSlot* slot = Find(sound);
  if (slot == nullptr) return -1;
  slot->gain = GainForLevel(level);
  SoundMixer& mixer = System().mixer;
  std::lock_guard<std::mutex> hold(mixer.lock);
  for (int voice : slot->voices) {
    MixVoice& changed = mixer.voices[voice];
    changed.target_gain = slot->gain;
    if (!changed.playing) changed.gain = slot->gain;
  }
  return 0;
}

int DeleteSound(int sound) {
  if (Find(sound) == nullptr) return -1;
  SoundSystem& system = System();
  RemoveSound(&system.table, &system.mixer, sound);
  return 0;
}

int DeleteAllSounds() {
  SoundSystem& system = System();
  if (!system.open) return -1;
  RemoveAllSounds(&system.table, &system.mixer);
  return 0;
}

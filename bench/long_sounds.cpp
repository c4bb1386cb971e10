// long_sounds MEDIA_DIR OUT_DIR: hour-long sounds through the real sound
// layer and SDL's disk audio driver (real-time pace).
//   1. For each of long.{wav,ogg,mp3,opus}: the time LoadSound takes and
//      the resident memory it adds, loaded and then playing.
//   2. For each format in turn: all four play at once, looping, the one
//      format heard and the others at level 0, while short sounds (level 0)
//      start and stop; the output goes to OUT_DIR/gap_<ext>.raw for
//      bench/analyse.py gaps. The streamer's underrun count is noted too.
// Prints "load", "rss" and "gaps" lines.
#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_stream.h"

namespace {

const char* const kFormats[] = {"wav", "ogg", "mp3", "opus"};
constexpr int kRepeats = 3;

double NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

bool OpenDevice(const std::string& output) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  return OpenSoundDevice();
}

// Plays for ms, noting the largest resident size seen.
long PlayFor(int ms, std::mt19937* random, const std::vector<int>& shorts) {
  long most = 0;
  const double end = NowMs() + ms;
  while (NowMs() < end) {
    if (!shorts.empty()) {
      int sound = shorts[(*random)() % shorts.size()];
      if (GetSoundState(sound) == 1) {
        StopSound(sound);
      } else {
        StartSound(sound, kPlayOnce, 1);
      }
    }
    most = std::max(most, ResidentKb());
    SDL_Delay(100 + (*random)() % 150);
  }
  return most;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: long_sounds MEDIA_DIR OUT_DIR\n");
    return 2;
  }
  const std::string media = argv[1];
  const std::string out = argv[2];
  SDL_Init(0);
  SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_LOG_PRIORITY_ERROR);
  std::mt19937 random(7);

  for (const char* format : kFormats) {
    const std::string path = media + "/long." + format;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      if (!OpenDevice("/dev/null")) return 1;
      const long before = ResidentKb();
      const double begun = NowMs();
      const int sound = LoadSound(path.c_str(), 3);
      const double took = NowMs() - begun;
      const long loaded = ResidentKb();
      if (sound < 0) {
        std::printf("load %s failed\n", format);
        return 1;
      }
      StartSound(sound, kPlayLoop, 1);
      const long playing = PlayFor(1500, &random, {});
      std::printf("load %s %.2f ms rss_loaded %ld kB rss_playing %ld kB\n", format, took,
                  loaded - before, playing - before);
      CloseSoundDevice();
    }
  }

  std::vector<std::string> short_paths;
  for (int i = 0; i < 8; ++i) short_paths.push_back(media + "/short_" + std::to_string(i) + ".wav");
  for (const char* heard : kFormats) {
    const std::uint64_t underruns_before = StreamUnderruns();
    if (!OpenDevice(out + "/gap_" + heard + ".raw")) return 1;
    std::vector<int> longs;
    for (const char* format : kFormats) {
      int sound = LoadSound((media + "/long." + format).c_str(), 3);
      if (sound < 0) return 1;
      SetSoundVolume(std::string(format) == heard ? 255 : 0, sound);
      longs.push_back(sound);
    }
    std::vector<int> shorts;
    for (const std::string& path : short_paths) {
      int sound = LoadSound(path.c_str(), 3);
      if (sound < 0) return 1;
      SetSoundVolume(0, sound);
      shorts.push_back(sound);
    }
    for (int sound : longs) StartSound(sound, kPlayLoop, 1);
    const long most = PlayFor(12000, &random, shorts);
    int playing = 0;
    for (int sound : longs) playing += GetSoundState(sound) == 1;
    CloseSoundDevice();
    std::printf("gaps %s underruns %llu long_playing %d rss_most %ld kB\n", heard,
                static_cast<unsigned long long>(StreamUnderruns() - underruns_before), playing,
                most);
  }
  SDL_Quit();
  return 0;
}

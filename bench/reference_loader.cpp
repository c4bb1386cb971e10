// reference_loader BOARD_FOLDER: loads every sound se_list.txt names, one
// after another, with SDL_mixer's Mix_LoadWAV_RW on an open device (48 kHz
// 16-bit stereo, 512-frame buffer, as the board asks for), then prints
//   ready <ns>     (the device open, before the first file)
//   done <ns> loaded <count> bytes <decoded bytes>
//   cpu <ns>       (processor time used by then)
//   format <ext> <count> <ns spent>
// with the monotonic clock, so a launcher's note gives the time taken.
#include <SDL.h>
#include <SDL_mixer.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

long long Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: reference_loader BOARD_FOLDER\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_AUDIO) != 0) return 1;
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_OPUS);
  if (Mix_OpenAudioDevice(48000, AUDIO_S16SYS, 2, 512, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) !=
      0) {
    return 1;
  }
  const long long ready = Now();
  std::ifstream list("se_list.txt");
  std::string name;
  std::vector<Mix_Chunk*> chunks;
  long long bytes = 0;
  std::map<std::string, std::pair<int, long long>> formats;
  while (std::getline(list, name)) {
    if (name.empty() || name == "no_sound") continue;
    const long long begun = Now();
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(("se/" + name).c_str(), "rb"), 1);
    const std::string ext = name.substr(name.rfind('.') + 1);
    formats[ext].first += 1;
    formats[ext].second += Now() - begun;
    if (chunk == nullptr) continue;
    chunks.push_back(chunk);
    bytes += chunk->alen;
  }
  timespec used;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  std::printf("cpu %lld\n", static_cast<long long>(used.tv_sec) * 1000000000LL + used.tv_nsec);
  std::printf("ready %lld\n", ready);
  std::printf("done %lld loaded %zu bytes %lld\n", Now(), chunks.size(), bytes);
  for (const auto& [ext, spent] : formats) {
    std::printf("format %s %d %lld\n", ext.c_str(), spent.first, spent.second);
  }
  for (Mix_Chunk* chunk : chunks) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_Quit();
  return 0;
}

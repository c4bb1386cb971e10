/*
 * Turns a path into stereo samples in memory: the file is read whole, its format is checked from
 * its bytes, and only then does SDL_mixer decode it. The resulting chunk owns the samples, so a
 * DecodedSound is usable until FreeDecodedSound. Each failure returns false with the output left
 * empty.
 */
#include "platform/sdl/sound_decode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sdl/sound_format.h"
#include "platform/sdl/sound_mixer.h"

bool ReadSoundFile(const char* path, std::vector<std::uint8_t>* bytes) {
  bytes->clear();
  if (path == nullptr || path[0] == '\0') return false;
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<std::uint64_t>(info.st_size) <= kMaxSoundFileBytes;
  if (ok) {
    bytes->resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (filled < bytes->size()) {
      ssize_t got = read(fd, bytes->data() + filled, bytes->size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) ok = false;
      if (got <= 0) break;  // an error, or the file shrank
      filled += static_cast<std::size_t>(got);
    }
    // A file that shrank after fstat still succeeds with the bytes it had; one that grew is cut at
    // the size first seen.
    bytes->resize(filled);
  }
  close(fd);
  if (!ok) bytes->clear();
  return ok;
}

bool DecodeSoundFile(const char* path, DecodedSound* sound) {
  *sound = DecodedSound{};
  std::vector<std::uint8_t> bytes;
  if (!ReadSoundFile(path, &bytes)) return false;
  if (DetectSoundFormat(bytes.data(), bytes.size()) == SoundFormat::kUnknown) return false;
  // The size cap of 512 MiB (536870912) keeps this cast within int. The stream only points into
  // bytes, which must outlive the decoding; the 1 passed below makes SDL_mixer free the stream,
  // even on failure.
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (source == nullptr) return false;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(source, 1);
  if (chunk == nullptr) return false;
  constexpr std::uint32_t kFrameBytes = kMixChannels * sizeof(std::int16_t);
  // Division drops a partial last frame: with 4-byte frames, 10 bytes give 2.
  std::uint32_t frames = chunk->alen / kFrameBytes;
  if (frames == 0 || chunk->abuf == nullptr) {
    Mix_FreeChunk(chunk);
    return false;
  }
  sound->chunk = chunk;
  sound->samples = reinterpret_cast<const std::int16_t*>(chunk->abuf);
  sound->frames = frames;
  return true;
}

void FreeDecodedSound(DecodedSound* sound) {
  if (sound->chunk != nullptr) Mix_FreeChunk(sound->chunk);
  *sound = DecodedSound{};
}

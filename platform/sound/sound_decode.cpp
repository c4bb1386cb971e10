#include "platform/sound/sound_decode.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/sound/sound_format.h"
#include "platform/sound/sound_mixer.h"

namespace {

// The content check on the file mapped, so that only the pages it looks at
// are read.
SoundFormat DetectFileFormat(int fd, std::int64_t size) {
  void* bytes = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
  if (bytes == MAP_FAILED) return SoundFormat::kUnknown;
  SoundFormat format =
      DetectSoundFormat(static_cast<const std::uint8_t*>(bytes), static_cast<std::size_t>(size));
  munmap(bytes, static_cast<std::size_t>(size));
  return format;
}

// Decodes the rest of the pipe into buffer, up to limit frames. False when
// the sound goes on past the limit.
bool DecodeAll(SoundPipe* pipe, std::size_t expected, std::size_t limit, SampleBuffer* buffer) {
  std::size_t reserve = std::min(limit, expected);
  while (true) {
    if (buffer->frames == buffer->capacity) {
      if (buffer->capacity >= limit) return false;
      std::size_t grown = std::max<std::size_t>(reserve, buffer->capacity * 2);
      if (!ReserveSampleFrames(buffer, std::min(grown, limit))) return false;
    }
    const std::size_t room = buffer->capacity - buffer->frames;
    const int asked = static_cast<int>(std::min<std::size_t>(room, 1 << 20));
    const int got = PullSoundFrames(pipe, buffer->samples + buffer->frames * kMixChannels, asked);
    buffer->frames += static_cast<std::size_t>(got);
    if (got < asked) break;
  }
  TrimSampleBuffer(buffer);
  return true;
}

bool Fail(int fd, SampleBuffer* buffer) {
  FreeSampleBuffer(buffer);
  close(fd);
  return false;
}

// A sound decoded whole: the file is done with; no frames at all is no sound.
bool KeepWhole(int fd, SampleBuffer* buffer, LoadedSound* sound) {
  close(fd);
  if (buffer->frames == 0) {
    FreeSampleBuffer(buffer);
    return false;
  }
  sound->whole = *buffer;
  return true;
}

}  // namespace

bool LoadSoundFile(const char* path, int device_rate, LoadedSound* sound) {
  *sound = LoadedSound{};
  if (path == nullptr || path[0] == '\0' || device_rate <= 0) return false;
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info;
  SampleBuffer buffer;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
    return Fail(fd, &buffer);
  }
  const std::int64_t size = info.st_size;
  const SoundFormat format = DetectFileFormat(fd, size);
  SoundPipe pipe;
  if (format == SoundFormat::kUnknown || !OpenSoundPipe(fd, size, format, device_rate, &pipe)) {
    return Fail(fd, &buffer);
  }
  const std::int64_t expected = ExpectedDeviceFrames(pipe, device_rate);
  const bool long_sound = expected < 0 || SourceLongerThan(pipe, kStreamAfterSeconds);
  if (!long_sound) {
    // A little past the limit, for lengths the file gives only roughly.
    const std::size_t limit = static_cast<std::size_t>((kStreamAfterSeconds + 20.0) * device_rate);
    const std::size_t reserve =
        expected > 0 ? static_cast<std::size_t>(expected) + device_rate / 10 : device_rate * 10;
    const bool complete = DecodeAll(&pipe, reserve, limit, &buffer);
    CloseSoundPipe(&pipe);
    if (complete) return KeepWhole(fd, &buffer, sound);
    // Longer than the file said: it streams after all.
    FreeSampleBuffer(&buffer);
    if (!OpenSoundPipe(fd, size, format, device_rate, &pipe)) return Fail(fd, &buffer);
  }
  const std::size_t head = static_cast<std::size_t>(kStreamHeadSeconds * device_rate);
  if (!ReserveSampleFrames(&buffer, head)) {
    CloseSoundPipe(&pipe);
    return Fail(fd, &buffer);
  }
  buffer.frames =
      static_cast<std::size_t>(PullSoundFrames(&pipe, buffer.samples, static_cast<int>(head)));
  CloseSoundPipe(&pipe);
  TrimSampleBuffer(&buffer);
  // All of it fits in the head: a short sound after all.
  if (buffer.frames < head) return KeepWhole(fd, &buffer, sound);
  sound->stream = MakeStreamedSound(fd, size, format, device_rate, &buffer);
  return sound->stream != nullptr;
}

void FreeLoadedSound(LoadedSound* sound) {
  FreeSampleBuffer(&sound->whole);
  FreeStreamedSound(sound->stream);
  *sound = LoadedSound{};
}

std::size_t LoadedSoundBytes(const LoadedSound& sound) {
  const std::size_t frames =
      sound.stream != nullptr ? sound.stream->head.frames : sound.whole.frames;
  return frames * kMixFrameBytes;
}

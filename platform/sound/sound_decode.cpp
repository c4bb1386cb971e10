#include "platform/sound/sound_decode.h"

#include <algorithm>

#include "platform/sound/sound_format.h"
#include "platform/sound/sound_mixer.h"

namespace {

// The content check on the file mapped, so that only the pages it looks at
// are read.
SoundFormat DetectFileFormat(const SoundFile& file) {
  const void* bytes = MapSoundFile(file);
  if (bytes == nullptr) return SoundFormat::kUnknown;
  SoundFormat format = DetectSoundFormat(static_cast<const std::uint8_t*>(bytes),
                                         static_cast<std::size_t>(file.size));
  UnmapSoundFile(bytes, file.size);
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

bool Fail(SoundFile* file, SampleBuffer* buffer) {
  FreeSampleBuffer(buffer);
  CloseSoundFile(file);
  return false;
}

// A sound decoded whole: the file is done with; no frames at all is no sound.
bool KeepWhole(SoundFile* file, SampleBuffer* buffer, LoadedSound* sound) {
  CloseSoundFile(file);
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
  SoundFile file;
  if (!OpenSoundFile(path, &file)) return false;
  SampleBuffer buffer;
  const SoundFormat format = DetectFileFormat(file);
  SoundPipe pipe;
  if (format == SoundFormat::kUnknown || !OpenSoundPipe(file, format, device_rate, &pipe)) {
    return Fail(&file, &buffer);
  }
  // The head, and for a sound the file says is short, the rest as well.
  const std::size_t head = static_cast<std::size_t>(kStreamHeadSeconds * device_rate);
  const std::size_t whole = static_cast<std::size_t>(kKeepWholeSeconds * device_rate);
  const std::int64_t expected = ExpectedDeviceFrames(pipe, device_rate);
  const bool short_sound = expected >= 0 && static_cast<std::size_t>(expected) <= whole;
  // A little past the length, for lengths the file gives only roughly.
  const std::size_t limit = short_sound ? whole + device_rate / 4 : head;
  const std::size_t reserve =
      short_sound ? std::max(head, static_cast<std::size_t>(expected) + device_rate / 100) : head;
  const bool complete = DecodeAll(&pipe, reserve, limit, &buffer);
  CloseSoundPipe(&pipe);
  if (complete) return KeepWhole(&file, &buffer, sound);
  // It goes on past what was decoded: it plays from its file, the head
  // from memory.
  buffer.frames = std::min(buffer.frames, head);
  TrimSampleBuffer(&buffer);
  sound->stream = MakeStreamedSound(&file, format, device_rate, &buffer);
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

#include "platform/sound/sound_decode.h"

#include <algorithm>

#include "platform/sound/sound_format.h"
#include "platform/sound/sound_mixer.h"

namespace {

std::size_t ReadForCheck(void* file, std::uint64_t offset, void* out, std::size_t bytes) {
  const std::int64_t got = ReadSoundFileAt(*static_cast<const SoundFile*>(file),
                                           static_cast<std::int64_t>(offset), out, bytes);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// The content check on the open file, read at the few offsets it looks at:
// never mapped, since another program may cut the file meanwhile, and
// never read whole, however large it is.
SoundContent DetectFileContent(const SoundFile& file) {
  SoundBytes bytes;
  bytes.size = static_cast<std::uint64_t>(file.size);
  bytes.read = ReadForCheck;
  bytes.context = const_cast<SoundFile*>(&file);
  return DetectSoundContent(bytes);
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

bool LoadSoundFile(const char* path, int deviceRate, LoadedSound* sound) {
  *sound = LoadedSound{};
  if (path == nullptr || path[0] == '\0' || deviceRate <= 0) return false;
  SoundFile file;
  if (!OpenSoundFile(path, &file)) return false;
  SampleBuffer buffer;
  const SoundContent content = DetectFileContent(file);
  SoundPipe pipe;
  if (content.format == SoundFormat::kUnknown || !OpenSoundPipe(file, content, deviceRate, &pipe)) {
    return Fail(&file, &buffer);
  }
  // The head, and for a sound the file says is short, the rest as well.
  const std::size_t head = static_cast<std::size_t>(kStreamHeadSeconds * deviceRate);
  const std::size_t whole = static_cast<std::size_t>(kKeepWholeSeconds * deviceRate);
  const std::int64_t expected = ExpectedDeviceFrames(pipe, deviceRate);
  const bool shortSound = expected >= 0 && static_cast<std::size_t>(expected) <= whole;
  // A little past the length, for lengths the file gives only roughly.
  const std::size_t limit = shortSound ? whole + deviceRate / 4 : head;
  const std::size_t reserve =
      shortSound ? std::max(head, static_cast<std::size_t>(expected) + deviceRate / 100) : head;
  const bool complete = DecodeAll(&pipe, reserve, limit, &buffer);
  const std::int64_t sourceFrames = pipe.source.totalFrames;
  const int sourceRate = pipe.source.spec.rate;
  CloseSoundPipe(&pipe);
  if (complete) return KeepWhole(&file, &buffer, sound);
  // It goes on past what was decoded: it plays from its file, the head
  // from memory.
  buffer.frames = std::min(buffer.frames, head);
  TrimSampleBuffer(&buffer);
  sound->stream = MakeStreamedSound(&file, content, deviceRate, &buffer);
  if (sound->stream == nullptr) return false;
  if (sourceFrames >= 0 && sourceRate > 0) {
    sound->stream->lengthFrames = (sourceFrames * deviceRate + sourceRate / 2) / sourceRate;
    sound->stream->lengthExact = content.format != SoundFormat::kMp3;
  }
  return true;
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

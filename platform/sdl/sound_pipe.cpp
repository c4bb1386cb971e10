/*
 * Delivers a sound file's frames in the device's format, pulled on demand. Opening picks one of
 * three paths: direct reads when the source already matches, a converter when StartConverter
 * accepts the spec, and an SDL_AudioStream otherwise; pulling follows the same choice. Both
 * converting paths drain what is ready before they read another piece, and source_ended stops
 * further reads while the converted tail still comes out.
 */
#include "platform/sdl/sound_pipe.h"

#include <cstring>

#include "platform/sdl/sound_mixer.h"

namespace {

// Source frames read at a time when converting. (SDL 2.26's resampling
// stream gives too few frames for pieces much past 512 frames.)
constexpr int kPieceFrames = 256;
constexpr int kConvertPieceFrames = 2048;
constexpr int kDeviceFrameBytes = kMixChannels * sizeof(std::int16_t);

// All three must match: 16-bit stereo at 44100 still needs converting for a device at 48000.
bool InDeviceFormat(const SourceSpec& spec, int device_rate) {
  return spec.format == AUDIO_S16SYS && spec.channels == kMixChannels && spec.rate == device_rate;
}

}  // namespace

bool OpenSoundPipe(int fd, std::int64_t file_size, SoundFormat format, int device_rate,
                   SoundPipe* pipe) {
  *pipe = SoundPipe{};
  if (!OpenSoundSource(fd, file_size, format, &pipe->source)) return false;
  const SourceSpec& spec = pipe->source.spec;
  if (!InDeviceFormat(spec, device_rate) && StartConverter(&pipe->converter, spec, device_rate)) {
    pipe->converting = true;
    // Sized in source frames, not device frames: 16-bit mono takes 2048 * 2 = 4096 bytes.
    pipe->piece.resize(static_cast<std::size_t>(kConvertPieceFrames) * SourceFrameBytes(spec));
  } else if (!InDeviceFormat(spec, device_rate)) {
    pipe->stream = SDL_NewAudioStream(spec.format, static_cast<Uint8>(spec.channels), spec.rate,
                                      kMixFormat, kMixChannels, device_rate);
    // The pipe is not marked open yet, so CloseSoundPipe would leave the source open; it is closed
    // here instead.
    if (pipe->stream == nullptr) {
      CloseSoundSource(&pipe->source);
      return false;
    }
    pipe->piece.resize(static_cast<std::size_t>(kPieceFrames) * SourceFrameBytes(spec));
  }
  pipe->open = true;
  return true;
}

namespace {

int PullConverted(SoundPipe* pipe, std::int16_t* out, int frames) {
  int filled = 0;
  while (filled < frames) {
    const int got = DrainConverter(&pipe->converter, out + filled * kMixChannels, frames - filled);
    filled += got;
    if (got > 0) continue;
    if (pipe->source_ended) break;
    const int read = ReadSoundSource(&pipe->source, pipe->piece.data(), kConvertPieceFrames);
    FeedConverter(&pipe->converter, pipe->piece.data(), read);
    // A short read means the end or an error. The converter is told only after the last piece is
    // fed, and the loop then goes on to drain what it still holds.
    if (read < kConvertPieceFrames) {
      pipe->source_ended = true;
      EndConverterInput(&pipe->converter);
    }
  }
  return filled;
}

}  // namespace

int PullSoundFrames(SoundPipe* pipe, std::int16_t* out, int frames) {
  if (!pipe->open || frames <= 0) return 0;
  if (pipe->converting) return PullConverted(pipe, out, frames);
  if (pipe->stream == nullptr) return ReadSoundSource(&pipe->source, out, frames);
  int filled = 0;
  while (filled < frames) {
    // SDL counts bytes. Dividing by the 4 bytes of a device frame rounds down, so a partial frame
    // waits in the stream.
    const int ready = SDL_AudioStreamAvailable(pipe->stream) / kDeviceFrameBytes;
    if (ready > 0) {
      const int take = ready < frames - filled ? ready : frames - filled;
      const int got =
          SDL_AudioStreamGet(pipe->stream, out + filled * kMixChannels, take * kDeviceFrameBytes);
      if (got <= 0) break;
      filled += got / kDeviceFrameBytes;
      continue;
    }
    // The flush releases samples the resampler held back for more input. Only when nothing is
    // ready after it is the sound over.
    if (pipe->source_ended) {
      if (pipe->flushed) break;
      SDL_AudioStreamFlush(pipe->stream);
      pipe->flushed = true;
      continue;
    }
    const int read = ReadSoundSource(&pipe->source, pipe->piece.data(), kPieceFrames);
    if (read < kPieceFrames) pipe->source_ended = true;
    if (read > 0 && SDL_AudioStreamPut(pipe->stream, pipe->piece.data(),
                                       read * SourceFrameBytes(pipe->source.spec)) != 0) {
      // Setting both flags makes the next pass with nothing ready leave the loop without a flush.
      pipe->source_ended = true;
      pipe->flushed = true;
    }
  }
  return filled;
}

void CloseSoundPipe(SoundPipe* pipe) {
  if (pipe->stream != nullptr) SDL_FreeAudioStream(pipe->stream);
  if (pipe->open) CloseSoundSource(&pipe->source);
  *pipe = SoundPipe{};
}

std::int64_t ExpectedDeviceFrames(const SoundPipe& pipe, int device_rate) {
  const std::int64_t total = pipe.source.total_frames;
  if (total < 0 || pipe.source.spec.rate <= 0) return -1;
  // Multiplying first keeps precision, and the extra frame covers the division's rounding: 100
  // frames at 44100 for a 48000 device give 108 + 1 = 109.
  return total * device_rate / pipe.source.spec.rate + 1;
}

bool SourceLongerThan(const SoundPipe& pipe, double seconds) {
  const std::int64_t total = pipe.source.total_frames;
  // A source of unknown length is never reported as longer.
  return total >= 0 && static_cast<double>(total) > seconds * pipe.source.spec.rate;
}

// The converted silence is thrown away; the call matters only for what SDL sets up while running a
// stream.
void PrepareSoundConversion(int device_rate) {
  SDL_AudioStream* stream =
      SDL_NewAudioStream(AUDIO_S16SYS, 1, 44100, kMixFormat, kMixChannels, device_rate);
  if (stream == nullptr) return;
  std::int16_t silence[256] = {};
  SDL_AudioStreamPut(stream, silence, sizeof silence);
  SDL_AudioStreamFlush(stream);
  SDL_FreeAudioStream(stream);
}

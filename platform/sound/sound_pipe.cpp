/*
 * Moves sound through two stages: the source is read in pieces of kPieceFrames, the converter is
 * fed with them, and the caller's buffer is filled from the converter. A read shorter than a piece
 * marks the end of the source. Counting makes the same reads with no converter.
 */
#include "platform/sound/sound_pipe.h"

#include "platform/sound/sound_mixer.h"

namespace {

// Source frames read at a time.
constexpr int kPieceFrames = 2048;

}  // namespace

bool OpenSoundPipe(const SoundFile& file, const SoundContent& content, int deviceRate,
                   SoundPipe* pipe) {
  *pipe = SoundPipe{};
  if (!OpenSoundSource(file, content, &pipe->source)) return false;
  const SourceSpec& spec = pipe->source.spec;
  if (!StartConverter(&pipe->converter, spec, deviceRate)) {
    // The pipe is not marked open yet, so CloseSoundPipe would leave this source open.
    CloseSoundSource(&pipe->source);
    return false;
  }
  pipe->piece.resize(static_cast<std::size_t>(kPieceFrames) * spec.channels);
  pipe->open = true;
  return true;
}

int PullSoundFrames(SoundPipe* pipe, std::int16_t* out, int frames) {
  if (!pipe->open || frames <= 0) return 0;
  int filled = 0;
  while (filled < frames) {
    // Converted frames left from the last call go out first; the source is read only when the
    // converter gives none.
    const int got = DrainConverter(&pipe->converter, out + filled * kMixChannels, frames - filled);
    filled += got;
    if (got > 0) continue;
    if (pipe->sourceEnded) break;
    const int read = ReadSoundSource(&pipe->source, pipe->piece.data(), kPieceFrames);
    FeedConverter(&pipe->converter, pipe->piece.data(), read);
    if (read < kPieceFrames) {
      pipe->sourceEnded = true;
      EndConverterInput(&pipe->converter);
    }
  }
  return filled;
}

void CloseSoundPipe(SoundPipe* pipe) {
  if (pipe->open) CloseSoundSource(&pipe->source);
  *pipe = SoundPipe{};
}

std::int64_t ExpectedDeviceFrames(const SoundPipe& pipe, int deviceRate) {
  const std::int64_t total = pipe.source.totalFrames;
  if (total < 0 || pipe.source.spec.rate <= 0) return -1;
  // The division rounds down and the added one covers a partial last frame: 100 frames from 44100
  // to 48000 give 108 + 1 = 109.
  return total * deviceRate / pipe.source.spec.rate + 1;
}

std::int64_t CountDeviceFrames(const SoundFile& file, const SoundContent& content, int deviceRate,
                               const std::function<bool()>& stop) {
  SoundSource source;
  if (deviceRate <= 0 || !OpenSoundSource(file, content, &source)) return -1;
  std::vector<float> piece(static_cast<std::size_t>(kPieceFrames) * source.spec.channels);
  std::int64_t frames = 0;
  for (;;) {
    if (stop()) {
      frames = -1;
      break;
    }
    const int read = ReadSoundSource(&source, piece.data(), kPieceFrames);
    frames += read;
    if (read < kPieceFrames) break;
  }
  // Closing resets the spec, so the rate is taken first.
  const std::int64_t rate = source.spec.rate;
  CloseSoundSource(&source);
  if (frames < 0 || rate <= 0) return -1;
  // Rounds up: 100 frames from 44100 to 48000 are 4844099 / 44100, so 109.
  return (frames * deviceRate + rate - 1) / rate;
}

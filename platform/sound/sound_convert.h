// Converting a sound's float frames, of one to eight channels at any rate,
// to 16-bit stereo at the device's rate: more than two channels are folded
// down first (see sound_downmix.h), then libsoxr resamples (its high
// quality, linear phase). The output does not depend on how the input is
// fed or the output taken, and a sound of n frames at rate r gives
// ceil(n * device rate / r) frames. A converter is used by one thread at a
// time; converters on several threads may run at once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/sound_downmix.h"
#include "platform/sound/sound_source.h"

struct soxr;
struct ResamplerDeleter {
  void operator()(soxr* resampler) const;
};

struct SoundConverter {
  SourceSpec from;
  int toRate = 0;
  Downmix downmix;
  bool stereoAsItIs = false;                          // two channels passed as they are, copied
  std::unique_ptr<soxr, ResamplerDeleter> resampler;  // null when the rates agree
  // Stereo frames fed and not yet taken by the resampler (or, without one,
  // not yet given), from index `taken` on.
  std::vector<float> input;
  std::size_t taken = 0;
  std::vector<float> output;  // scratch for the resampler's frames
  std::int64_t received = 0;  // source frames fed
  std::int64_t produced = 0;  // output frames given
  bool ended = false;
  bool flushed = false;  // the resampler has given its last frame
};

// False for no channels or more than kMaxSourceChannels, a rate of zero or
// an output rate past 2 MHz.
bool StartConverter(SoundConverter* converter, const SourceSpec& from, int toRate);
// frames frames of from.channels floats.
void FeedConverter(SoundConverter* converter, const float* samples, int frames);
// No more input: what remains can be drained.
void EndConverterInput(SoundConverter* converter);
// Up to frames output frames; 0 when more input is needed, or at the end.
int DrainConverter(SoundConverter* converter, std::int16_t* out, int frames);

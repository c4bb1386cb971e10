// Converting one or two channels of any source format and rate to 16-bit
// stereo at the device's rate. Resampling is windowed-sinc interpolation
// (16 taps, 1024 phases); each output frame depends only on its place in
// the sound, so the frames are the same however the input is fed. A
// converter is used by one thread at a time; converters on several threads
// may start at once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sdl/sound_source.h"

struct SoundConverter {
  SourceSpec from;
  int to_rate = 0;
  bool resample = false;
  // A row of kConvertTaps for each phase; shared by every converter between
  // the same two rates.
  std::shared_ptr<const std::vector<float>> taps;
  // Input frames and the remainder a step of one output frame advances.
  std::int64_t step_frames = 0;
  std::int64_t step_remainder = 0;
  // Where output frame `produced` sits: input frame place_frame plus
  // place_remainder / to_rate.
  std::int64_t place_frame = 0;
  std::int64_t place_remainder = 0;
  // The input, one array a channel: element 0 is source frame first.
  std::vector<float> left;
  std::vector<float> right;
  std::int64_t first = 0;
  std::int64_t received = 0;  // source frames fed
  std::int64_t produced = 0;  // output frames given
  bool ended = false;
};

// False for more than two channels, a rate of zero or an output rate past
// 2 MHz.
bool StartConverter(SoundConverter* converter, const SourceSpec& from, int to_rate);
void FeedConverter(SoundConverter* converter, const void* samples, int frames);
// No more input: what remains can be drained.
void EndConverterInput(SoundConverter* converter);
// Up to frames output frames; 0 when more input is needed, or at the end.
int DrainConverter(SoundConverter* converter, std::int16_t* out, int frames);

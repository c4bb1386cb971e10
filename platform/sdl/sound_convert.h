// Converting one or two channels of any source format and rate to 16-bit
// stereo at the device's rate. Resampling is windowed-sinc interpolation
// (16 taps, 1024 phases); each output frame depends only on its place in
// the sound, so the frames are the same however the input is fed. Used
// by one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sdl/sound_source.h"

struct SoundConverter {
  SourceSpec from;
  int to_rate = 0;
  bool resample = false;
  std::vector<float> taps;  // a row of kConvertTaps for each phase
  // The input, one array a channel: element 0 is source frame first.
  std::vector<float> left;
  std::vector<float> right;
  std::int64_t first = 0;
  std::int64_t received = 0;  // source frames fed
  std::int64_t produced = 0;  // output frames given
  bool ended = false;
};

// False for more than two channels or a rate of zero.
bool StartConverter(SoundConverter* converter, const SourceSpec& from, int to_rate);
void FeedConverter(SoundConverter* converter, const void* samples, int frames);
// No more input: what remains can be drained.
void EndConverterInput(SoundConverter* converter);
// Up to frames output frames; 0 when more input is needed, or at the end.
int DrainConverter(SoundConverter* converter, std::int16_t* out, int frames);

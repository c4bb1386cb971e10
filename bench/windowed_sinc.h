// The sound layer's earlier resampler (one or two channels of floats to
// 16-bit stereo), kept only as the baseline bench/resampler_compare.cpp
// measures libsoxr against.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct SincConverter {
  int channels = 0;
  int fromRate = 0;
  int toRate = 0;
  bool resample = false;
  std::shared_ptr<const std::vector<float>> taps;
  std::int64_t step_frames = 0;
  std::int64_t step_remainder = 0;
  std::int64_t place_frame = 0;
  std::int64_t place_remainder = 0;
  std::vector<float> left;
  std::vector<float> right;
  std::int64_t first = 0;
  std::int64_t received = 0;
  std::int64_t produced = 0;
  bool ended = false;
};

bool StartSinc(SincConverter* converter, int channels, int fromRate, int toRate);
void FeedSinc(SincConverter* converter, const float* samples, int frames);
void EndSinc(SincConverter* converter);
int DrainSinc(SincConverter* converter, std::int16_t* out, int frames);

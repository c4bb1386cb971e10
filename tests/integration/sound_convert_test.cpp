// Conversion to 16-bit stereo at the device's rate: the frames a sound
// gives, their count, and that they do not depend on how the input is fed.
#include "platform/sdl/sound_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct RatePair {
  int from;
  int to;
};

std::ostream& operator<<(std::ostream& out, const RatePair& pair) {
  return out << pair.from << "_to_" << pair.to;
}

// A stereo float sine: left at frequency, right at its negative.
std::vector<float> Sine(int rate, double frequency, int frames) {
  std::vector<float> samples;
  for (int f = 0; f < frames; ++f) {
    const float value = static_cast<float>(0.5 * std::sin(2.0 * M_PI * frequency * f / rate));
    samples.push_back(value);
    samples.push_back(-value);
  }
  return samples;
}

// Feeds the input in chunks of the given sizes (repeated), draining after
// each in pieces of drain frames; the whole output.
std::vector<std::int16_t> Convert(const RatePair& pair, const std::vector<float>& input,
                                  const std::vector<int>& chunks, int drain) {
  SoundConverter converter;
  SourceSpec spec;
  spec.format = AUDIO_F32LSB;
  spec.channels = 2;
  spec.rate = pair.from;
  EXPECT_TRUE(StartConverter(&converter, spec, pair.to));
  std::vector<std::int16_t> out;
  std::vector<std::int16_t> piece(static_cast<std::size_t>(drain) * 2);
  auto take = [&] {
    for (int got; (got = DrainConverter(&converter, piece.data(), drain)) > 0;) {
      out.insert(out.end(), piece.begin(), piece.begin() + 2 * got);
    }
  };
  const int frames = static_cast<int>(input.size() / 2);
  for (int at = 0, i = 0; at < frames; ++i) {
    const int size = std::min(chunks[i % chunks.size()], frames - at);
    FeedConverter(&converter, &input[static_cast<std::size_t>(at) * 2], size);
    at += size;
    take();
  }
  EndConverterInput(&converter);
  take();
  return out;
}

class SoundConvertTest : public testing::TestWithParam<RatePair> {};

TEST_P(SoundConvertTest, GivesTheSineAtTheNewRateWhateverTheFeeding) {
  const RatePair pair = GetParam();
  const int in_frames = pair.from / 2 + 37;  // half a second and a bit
  const double frequency = std::min(pair.from, pair.to) / 16.0;
  const std::vector<float> input = Sine(pair.from, frequency, in_frames);

  const std::vector<std::int16_t> whole = Convert(pair, input, {in_frames}, 1 << 20);
  const std::int64_t expected =
      (static_cast<std::int64_t>(in_frames) * pair.to + pair.from - 1) / pair.from;
  ASSERT_EQ(static_cast<std::int64_t>(whole.size()), 2 * expected);
  EXPECT_EQ(Convert(pair, input, {1, 7, 300, 4096}, 5), whole) << "fed and drained in pieces";
  EXPECT_EQ(Convert(pair, input, {1}, 1), whole) << "one frame at a time";

  // Away from the ends, each output frame is the sine at its own time.
  double error = 0.0;
  const std::int64_t frames = expected;
  for (std::int64_t n = 64; n < frames - 64; ++n) {
    const double want = 0.5 * 32768.0 * std::sin(2.0 * M_PI * frequency * n / pair.to);
    error = std::max(error, std::abs(whole[2 * n] - want));
    error = std::max(error, std::abs(whole[2 * n + 1] + want));
  }
  EXPECT_LT(error, 16384.0 * 0.002) << "within -54 dB of the signal";
}

INSTANTIATE_TEST_SUITE_P(Rates, SoundConvertTest,
                         testing::Values(RatePair{44100, 48000}, RatePair{22050, 48000},
                                         RatePair{8000, 48000}, RatePair{96000, 48000},
                                         RatePair{768000, 48000}, RatePair{48000, 44100},
                                         RatePair{48000, 48000}),
                         [](const testing::TestParamInfo<RatePair>& param_info) {
                           return std::to_string(param_info.param.from) + "_to_" +
                                  std::to_string(param_info.param.to);
                         });

TEST(SoundConvertLimitsTest, RefusesWhatItCannotConvert) {
  SoundConverter converter;
  SourceSpec spec;
  spec.channels = 2;
  spec.rate = 44100;
  EXPECT_TRUE(StartConverter(&converter, spec, 48000));
  EXPECT_FALSE(StartConverter(&converter, spec, 0));
  EXPECT_FALSE(StartConverter(&converter, spec, 4 << 20)) << "an output rate past 2 MHz";
  spec.channels = 3;
  EXPECT_FALSE(StartConverter(&converter, spec, 48000));
  spec.channels = 1;
  spec.rate = 0;
  EXPECT_FALSE(StartConverter(&converter, spec, 48000));
}

}  // namespace

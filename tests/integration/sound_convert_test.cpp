// Conversion to 16-bit stereo at the device's rate: the frames a sound
// gives, their count, that they do not depend on how the input is fed, and
// how more than two channels fold down.
#include "platform/sound/sound_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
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
  spec.channels = 2;
  spec.rate = pair.from;
  spec.speakers = WaveSpeakerOrder(2);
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

  // Away from the ends (where the filter meets the sine's abrupt start and
  // end), each output frame is the sine at its own time.
  double error = 0.0;
  const std::int64_t frames = expected;
  const std::int64_t margin = pair.to / 50;  // 20 ms
  for (std::int64_t n = margin; n < frames - margin; ++n) {
    const double want = 0.5 * 32768.0 * std::sin(2.0 * M_PI * frequency * n / pair.to);
    error = std::max(error, std::abs(whole[2 * n] - want));
    error = std::max(error, std::abs(whole[2 * n + 1] + want));
  }
  EXPECT_LT(error, 1.0) << "within a step of the 16-bit output (-84 dB of the signal)";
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
  spec.channels = 8;
  EXPECT_TRUE(StartConverter(&converter, spec, 48000));
  spec.channels = 9;
  EXPECT_FALSE(StartConverter(&converter, spec, 48000));
  spec.channels = 0;
  EXPECT_FALSE(StartConverter(&converter, spec, 48000));
  spec.channels = 1;
  spec.rate = 0;
  EXPECT_FALSE(StartConverter(&converter, spec, 48000));
}

// Float samples to 16 bits, at the same rate: rounded to the nearest (an
// exact half to even), held to the range, NaN silent. Taken all at once
// (eight samples at a time) and a frame or three at a time, each value at
// every place of an eight-sample step, every way gives the table's samples.
TEST(SoundConvertSamplesTest, RoundsHoldsAndSilencesEachSampleAlike) {
  const float step = 1.0f / 32768.0f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    std::int16_t sample;
  } table[] = {
      {0.0f, 0},
      {-0.0f, 0},
      {0.5f * step, 0},
      {1.5f * step, 2},
      {2.5f * step, 2},
      {-0.5f * step, 0},
      {-1.5f * step, -2},
      {0.49f * step, 0},
      {0.51f * step, 1},
      {0.25f, 8192},
      {-0.25f, -8192},
      {1.0f, 32767},
      {-1.0f, -32768},
      {32766.5f * step, 32766},
      {32767.4f * step, 32767},
      {2.0f, 32767},
      {-2.0f, -32768},
      {inf, 32767},
      {-inf, -32768},
      {nan, 0},
      {1.0e30f, 32767},
      {-1.0e30f, -32768},
      {-32767.5f * step, -32768},
      {3.0f * step, 3},
  };
  constexpr int kCount = sizeof table / sizeof table[0];
  std::vector<float> input;
  std::vector<std::int16_t> want;
  for (int shift = 0; shift < 8; ++shift) {
    for (int i = 0; i < kCount; ++i) {
      input.push_back(table[(i + shift) % kCount].value);
      want.push_back(table[(i + shift) % kCount].sample);
    }
  }
  const int frames = static_cast<int>(input.size() / 2);
  SourceSpec spec;
  spec.channels = 2;
  spec.rate = 48000;
  spec.speakers = WaveSpeakerOrder(2);
  for (const int drain : {frames, 1, 3}) {
    SCOPED_TRACE(drain);
    SoundConverter converter;
    ASSERT_TRUE(StartConverter(&converter, spec, 48000));
    FeedConverter(&converter, input.data(), frames);
    EndConverterInput(&converter);
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> piece(static_cast<std::size_t>(drain) * 2);
    for (int got; (got = DrainConverter(&converter, piece.data(), drain)) > 0;) {
      out.insert(out.end(), piece.begin(), piece.begin() + 2 * got);
    }
    ASSERT_EQ(out.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(out[i], want[i]) << "sample " << i << ", from " << input[i];
    }
  }
}

// One frame of each channel at a time through a converter at the same rate:
// the stereo frame it gives.
std::vector<std::int16_t> Fold(const SourceSpec& spec, const std::vector<float>& frame) {
  SoundConverter converter;
  EXPECT_TRUE(StartConverter(&converter, spec, spec.rate));
  FeedConverter(&converter, frame.data(), 1);
  EndConverterInput(&converter);
  std::vector<std::int16_t> out(2);
  EXPECT_EQ(DrainConverter(&converter, out.data(), 1), 1);
  EXPECT_EQ(DrainConverter(&converter, out.data(), 1), 0) << "one frame in, one out";
  return out;
}

struct FoldCase {
  const char* name;
  int channels;
  bool vorbis_order;
  std::vector<float> frame;
  std::vector<std::int16_t> stereo;
};

void PrintTo(const FoldCase& c, std::ostream* os) {
  *os << c.name;
}

class SoundDownmixTest : public testing::TestWithParam<FoldCase> {};

// Each channel lands on its own side, a middle one on both; a side's gains
// add up to one at most, so full scale on every channel does not clip.
TEST_P(SoundDownmixTest, FoldsChannelsToTheirSides) {
  const FoldCase& c = GetParam();
  SourceSpec spec;
  spec.channels = c.channels;
  spec.rate = 48000;
  spec.speakers = c.vorbis_order ? VorbisSpeakerOrder(c.channels) : WaveSpeakerOrder(c.channels);
  const std::vector<std::int16_t> got = Fold(spec, c.frame);
  EXPECT_NEAR(got[0], c.stereo[0], 1);
  EXPECT_NEAR(got[1], c.stereo[1], 1);
}

// 5.1 in WAVE order (L R C LFE BL BR): each side weighs 1 + 0.707 + 1.
constexpr float kSide = 1.0f / 2.7071068f;
const FoldCase kFoldCases[] = {
    {"mono_to_both", 1, false, {0.5f}, {16384, 16384}},
    {"stereo_unchanged", 2, false, {0.25f, -0.5f}, {8192, -16384}},
    {"wave_5_1_left_only", 6, false, {1.0f, 0, 0, 0, 0, 0}, {std::int16_t(32768 * kSide), 0}},
    {"wave_5_1_back_right", 6, false, {0, 0, 0, 0, 0, 1.0f}, {0, std::int16_t(32768 * kSide)}},
    {"wave_5_1_center",
     6,
     false,
     {0, 0, 1.0f, 0, 0, 0},
     {std::int16_t(32768 * 0.7071f * kSide), std::int16_t(32768 * 0.7071f * kSide)}},
    {"wave_5_1_lfe_left_out", 6, false, {0, 0, 0, 1.0f, 0, 0}, {0, 0}},
    {"wave_5_1_full_scale", 6, false, {1, 1, 1, 1, 1, 1}, {32767, 32767}},
    {"vorbis_5_1_right_is_third", 6, true, {0, 0, 1.0f, 0, 0, 0}, {0, std::int16_t(32768 * kSide)}},
    {"vorbis_5_1_lfe_is_last", 6, true, {0, 0, 0, 0, 0, 1.0f}, {0, 0}},
    {"quad_back_left", 4, false, {0, 0, 1.0f, 0}, {16384, 0}},
};

INSTANTIATE_TEST_SUITE_P(Layouts, SoundDownmixTest, testing::ValuesIn(kFoldCases),
                         [](const testing::TestParamInfo<FoldCase>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace

// How a sound ends, heard in what the mixer gives the device: a stop ramps it
// down to silence in a few milliseconds instead of cutting it (a click); a
// fade lets it fall to silence over the time asked for; a sound that ends
// by itself ends exactly where its samples do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_mixer.h"
#include "sound_capture.h"
#include "sound_device_fixture.h"

namespace {

constexpr int kBuffers = 3;
constexpr int kFullLevel = 255;

class SoundStopTest : public SoundDeviceTest {
 protected:
  static int DeviceRate() {
    int frequency = 0;
    std::uint16_t format = 0;
    int channels = 0;
    return QuerySoundDevice(&frequency, &format, &channels) ? frequency : 0;
  }

  // Loads the fixture at the full level and starts it looped.
  static int StartLooped(const char* name) {
    int sound = LoadSound(FixturePath(name).c_str(), kBuffers);
    EXPECT_GE(sound, 0);
    EXPECT_EQ(SetSoundVolume(kFullLevel, sound), 0);
    EXPECT_EQ(StartSound(sound, kPlayLoop, 1), 0);
    return sound;
  }
};

int Peak(const std::vector<std::int16_t>& samples) {
  int peak = 0;
  for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// The largest change from one frame to the next on one channel between two
// samples of the same sign (a square wave's own jumps cross zero).
int LargestSameSignStep(const std::vector<std::int16_t>& samples, std::size_t begin,
                        std::size_t end) {
  int largest = 0;
  for (std::size_t i = std::max<std::size_t>(begin, 2); i < end; ++i) {
    const int before = samples[i - 2];
    const int now = samples[i];
    if (before * now < 0) continue;
    largest = std::max(largest, std::abs(now - before));
  }
  return largest;
}

// ---- a stop ramps down -----------------------------------------------------

enum class StopBy { kStopSound, kDeleteSound, kDeleteAllSounds };

struct StopCase {
  const char* name;
  StopBy by;
  bool flat;  // a square wave: its magnitude only falls during the ramp
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.name << " stopped by " << static_cast<int>(c.by);
}

class SoundStopRampTest : public SoundStopTest, public testing::WithParamInterface<StopCase> {};

// Cut in one sample, a loud tone at the full level jumps by up to its peak
// (0.9 of full scale here); ramped, no step is larger than the tone's own
// steepest step plus its peak spread over the ramp.
TEST_P(SoundStopRampTest, EndsWithARampToSilenceNotAJump) {
  const StopCase& stop = GetParam();
  std::vector<std::int16_t> in = ReadWavSamples(FixturePath(stop.name));
  ASSERT_FALSE(in.empty());
  const int peak = Peak(in);
  const int own_step = LargestSameSignStep(in, 0, in.size());
  int sound = StartLooped(stop.name);
  // Past the capture file's lag behind the mix (see below).
  ASSERT_TRUE(WaitForFrames(9600 + 1024));
  switch (stop.by) {
    case StopBy::kStopSound:
      ASSERT_EQ(StopSound(sound), 0);
      EXPECT_EQ(GetSoundState(sound), 0) << "stopped for the board at once";
      break;
    case StopBy::kDeleteSound:
      ASSERT_EQ(DeleteSound(sound), 0);
      break;
    case StopBy::kDeleteAllSounds:
      ASSERT_EQ(DeleteAllSounds(), 0);
      break;
  }
  ASSERT_TRUE(WaitForFrames(4800));

  std::vector<std::int16_t> out = EndSession();
  SampleSpan heard = FindLoudSpan(out, 0);
  ASSERT_GE(heard.end - heard.begin, 2 * 9600u);
  EXPECT_GE((out.size() - heard.end) / 2, 4000u) << "silent after the stop";

  // The last frame still at the full level, and how long the sound took
  // from there to silence.
  std::size_t last_full = heard.end;
  while (last_full > heard.begin && std::abs(out[last_full - 1]) < peak - 1) --last_full;
  ASSERT_GT(last_full, heard.begin);
  const std::size_t ramp_frames = (heard.end - last_full) / 2;
  // A sine's peaks come every 24 frames, so its last one may be that much
  // before the ramp begins.
  EXPECT_LE(ramp_frames, static_cast<std::size_t>(kRampFrames + 24)) << "silent within ~5 ms";
  EXPECT_GE(ramp_frames, static_cast<std::size_t>(kRampFrames / 2)) << "not cut";

  const std::size_t window = heard.end - std::min<std::size_t>(heard.end, 2 * 2400);
  const int allowed = own_step + peak / kRampFrames + 2;
  EXPECT_LE(LargestSameSignStep(out, window, heard.end + 2), allowed)
      << "a step of " << peak << " is a cut";
  if (stop.flat) {
    for (std::size_t i = last_full; i < heard.end + 2; ++i) {
      ASSERT_LE(std::abs(out[i]), std::abs(out[i - 2]) + 1) << "the magnitude rose at " << i;
    }
  }
}

std::string StopCaseName(const testing::TestParamInfo<StopCase>& test) {
  static const char* const kBy[] = {"stop", "delete", "delete_all"};
  std::string name = test.param.name;
  return name.substr(0, name.find('.')) + "_" + kBy[static_cast<int>(test.param.by)];
}

INSTANTIATE_TEST_SUITE_P(Stops, SoundStopRampTest,
                         testing::Values(StopCase{"sine_1k.wav", StopBy::kStopSound, false},
                                         StopCase{"square_100.wav", StopBy::kStopSound, true},
                                         StopCase{"square_100.wav", StopBy::kDeleteSound, true},
                                         StopCase{"square_100.wav", StopBy::kDeleteAllSounds,
                                                  true}),
                         StopCaseName);

// A long sound plays from its ring, which the stop reads its ramp from. The
// tone's own steepest step and peak are read from what was heard before.
TEST_F(SoundStopTest, StreamedSoundEndsWithARampToo) {
  int sound = StartLooped("long_vorbis.ogg");
  ASSERT_TRUE(WaitForFrames(24000));
  ASSERT_EQ(StopSound(sound), 0);
  EXPECT_EQ(GetSoundState(sound), 0);
  ASSERT_TRUE(WaitForFrames(4800));

  std::vector<std::int16_t> out = EndSession();
  SampleSpan heard = FindLoudSpan(out, 0);
  ASSERT_GE(heard.end - heard.begin, 2 * 24000u);
  const std::size_t window = heard.end - 2 * 2400;
  const std::size_t steady_from = heard.begin + 2 * 4800;
  ASSERT_GT(window, steady_from);
  std::vector<std::int16_t> steady(out.begin() + steady_from, out.begin() + window);
  const int peak = Peak(steady);
  const int own_step = LargestSameSignStep(steady, 0, steady.size());
  ASSERT_GT(peak, 8000) << "the tone was heard";
  EXPECT_LE(LargestSameSignStep(out, window, heard.end + 2), own_step + peak / kRampFrames + 2);
  std::size_t last_full = heard.end;
  while (last_full > window && std::abs(out[last_full - 1]) < peak * 9 / 10) --last_full;
  EXPECT_LE((heard.end - last_full) / 2, static_cast<std::size_t>(kRampFrames + 110))
      << "silent within a few ms of the last peak";
}

// The board starts a sound again right after stopping it: the start is
// heard from the sound's first frame while the stopped voice ramps out
// beside it, and from the end of the ramp on it is the sound alone.
TEST_F(SoundStopTest, StartRightAfterAStopPlaysFromTheBeginning) {
  std::vector<std::int16_t> in = ReadWavSamples(FixturePath("sine_1k.wav"));
  ASSERT_FALSE(in.empty());
  int sound = StartLooped("sine_1k.wav");
  // The capture file grows in the disk driver's 4 KB writes, which may
  // lag the buffers mixed by up to 1024 frames (eight 128-frame buffers):
  // waited for past that, the first start has played 9600 frames.
  ASSERT_TRUE(WaitForFrames(9600 + 1024 + 7));
  ASSERT_EQ(StopSound(sound), 0);
  ASSERT_EQ(GetSoundState(sound), 0);
  ASSERT_EQ(StartSound(sound, kPlayOnce, 1), 0);
  EXPECT_EQ(GetSoundState(sound), 1);
  EXPECT_TRUE(WaitFor([&] { return GetSoundState(sound) == 0; }));

  std::vector<std::int16_t> out = EndSession();
  SampleSpan heard = FindLoudSpan(out, 0);
  const std::size_t after_ramp = static_cast<std::size_t>(kRampFrames) * 2;
  ASSERT_GE(heard.end, in.size());
  // Aligned on the sound's last sample that is not zero.
  const auto last = std::find_if(in.rbegin(), in.rend(), [](std::int16_t s) { return s != 0; });
  const std::size_t trailing = static_cast<std::size_t>(last - in.rbegin());
  const std::size_t restart = heard.end + trailing - in.size();
  ASSERT_GE(restart - heard.begin, 2 * 9600u) << "the first start played first";
  // Where the ramp and the new start together pass full scale, the limiter
  // turns the sum down (never flipping a sample's sign) and then lets it
  // back up: past that it is the sound exactly.
  const std::size_t settled =
      after_ramp +
      2 * static_cast<std::size_t>(kRampFrames + kLimiterHoldFrames + kLimiterReleaseFrames);
  ASSERT_LT(settled, in.size());
  for (std::size_t i = after_ramp; i < settled; ++i) {
    const int heard_sample = out[restart + i];
    ASSERT_LE(std::abs(heard_sample), std::abs(in[i]) + 1) << i;
    ASSERT_GE(heard_sample * in[i], 0) << i;
  }
  EXPECT_TRUE(std::equal(in.begin() + settled, in.end(), out.begin() + restart + settled))
      << "the second start is the sound from its first frame";
}

TEST_F(SoundStopTest, StoppingAStoppedSoundAddsNothing) {
  int sound = LoadSound(FixturePath("square_100.wav").c_str(), kBuffers);
  ASSERT_GE(sound, 0);
  EXPECT_EQ(StopSound(sound), 0);
  EXPECT_EQ(FadeOutSound(sound, 2000), 0);
  EXPECT_EQ(GetSoundState(sound), 0);
  ASSERT_TRUE(WaitForFrames(4800));
  std::vector<std::int16_t> out = EndSession();
  EXPECT_EQ(FindLoudSpan(out, 0).end, 0u) << "every sample is zero";
}

// A square wave played to its end stops on a full-level sample, exactly
// where its samples end: nothing is ramped or added.
TEST_F(SoundStopTest, SoundThatEndsByItselfEndsWhereItsSamplesDo) {
  std::vector<std::int16_t> in = ReadWavSamples(FixturePath("square_100.wav"));
  ASSERT_FALSE(in.empty());
  ASSERT_NE(in.back(), 0);
  int sound = LoadSound(FixturePath("square_100.wav").c_str(), kBuffers);
  ASSERT_GE(sound, 0);
  ASSERT_EQ(StartSound(sound, kPlayOnce, 1), 0);
  EXPECT_TRUE(WaitFor([&] { return GetSoundState(sound) == 0; }));
  ASSERT_TRUE(WaitForFrames(2400));

  std::vector<std::int16_t> out = EndSession();
  SampleSpan heard = FindLoudSpan(out, 0);
  ASSERT_EQ(heard.end - heard.begin, in.size());
  EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin() + heard.begin));
}

// ---- a fade ----------------------------------------------------------------

// The first frame of a ramp down from the constant level on the left
// channel, and the first silent one after it.
struct Envelope {
  std::size_t begin = 0;
  std::size_t end = 0;
};

Envelope FindFall(const std::vector<std::int16_t>& out, int level) {
  Envelope fall;
  const std::size_t frames = out.size() / 2;
  std::size_t i = 0;
  while (i < frames && out[2 * i] != level) ++i;
  while (i < frames && out[2 * i] == level) ++i;
  fall.begin = i;
  while (i < frames && out[2 * i] != 0) ++i;
  fall.end = i;
  return fall;
}

// A constant signal shows the fade's envelope sample by sample: it falls
// in a straight line, never rises and never jumps, and reaches silence two
// seconds after it began, to the frame.
TEST_F(SoundStopTest, FadeFallsSmoothlyToSilenceOverItsTime) {
  const int rate = DeviceRate();
  ASSERT_GT(rate, 0);
  std::vector<std::int16_t> in = ReadWavSamples(FixturePath("constant.wav"));
  ASSERT_FALSE(in.empty());
  const int level = in[0];
  int sound = StartLooped("constant.wav");
  ASSERT_TRUE(WaitForFrames(4800));
  ASSERT_EQ(FadeOutSound(sound, 2000), 0);
  EXPECT_EQ(GetSoundState(sound), 1) << "playing while it fades";
  ASSERT_TRUE(WaitForFrames(static_cast<std::size_t>(rate)));
  EXPECT_EQ(GetSoundState(sound), 1) << "playing halfway";
  EXPECT_TRUE(WaitFor([&] { return GetSoundState(sound) == 0; }));
  ASSERT_TRUE(WaitForFrames(4800));

  std::vector<std::int16_t> out = EndSession();
  Envelope fall = FindFall(out, level);
  ASSERT_GE(fall.begin, 4800u);
  const double expected = 2.0 * rate;
  // The first frames still round to the level and the last ones to zero, so
  // the length is read off the straight line through the rest.
  double n = 0, sum_i = 0, sum_v = 0, sum_ii = 0, sum_iv = 0;
  for (std::size_t i = fall.begin; i < fall.end; ++i) {
    const double v = out[2 * i];
    if (v < 0.1 * level || v > 0.9 * level) continue;
    const double x = static_cast<double>(i - fall.begin);
    n += 1;
    sum_i += x;
    sum_v += v;
    sum_ii += x * x;
    sum_iv += x * v;
  }
  ASSERT_GT(n, 0.0);
  const double slope = (n * sum_iv - sum_i * sum_v) / (n * sum_ii - sum_i * sum_i);
  EXPECT_NEAR(-level / slope, expected, 1.0) << "from the level to silence in 2 s";
  EXPECT_NEAR(static_cast<double>(fall.end - fall.begin), expected, 4.0)
      << "heard falling for 2 s, less the frames that round to the ends";
  const int most_step = level / static_cast<int>(expected) + 2;
  for (std::size_t i = fall.begin; i <= fall.end && 2 * i < out.size(); ++i) {
    const int before = out[2 * i - 2];
    const int now = out[2 * i];
    ASSERT_LE(now, before) << "rose at frame " << i;
    ASSERT_LE(before - now, most_step) << "jumped at frame " << i;
    ASSERT_EQ(out[2 * i + 1], now) << "both channels alike";
    // A straight line from the level to silence.
    const double line = level * (1.0 - static_cast<double>(i - fall.begin) / expected);
    ASSERT_NEAR(now, line, 3.0) << "off the line at frame " << i;
  }
  EXPECT_TRUE(
      std::all_of(out.begin() + 2 * fall.end, out.end(), [](std::int16_t s) { return s == 0; }));
}

// A sound played from its file, faded out as a fade of everything does:
// once it is silent it is no longer playing, long before its own end.
TEST_F(SoundStopTest, AFadedStreamedSoundEndsWithItsFade) {
  const int rate = DeviceRate();
  ASSERT_GT(rate, 0);
  for (const char* name : {"long_vorbis.ogg", "long.mp3"}) {
    int sound = LoadSound(FixturePath(name).c_str(), kBuffers);
    ASSERT_GE(sound, 0) << name;
    ASSERT_EQ(SetSoundVolume(kFullLevel, sound), 0);
    ASSERT_EQ(StartSound(sound, kPlayOnce, 1), 0);
    ASSERT_TRUE(WaitForFrames(4800));
    ASSERT_EQ(FadeOutSound(sound, 2000), 0);
    // The board sets every level again each frame while the fade runs.
    for (int frame = 0; frame < 180; ++frame) {
      ASSERT_EQ(SetSoundVolume(kFullLevel - frame % 2, sound), 0);
      ASSERT_TRUE(WaitForFrames(static_cast<std::size_t>(rate / 60)));
    }
    EXPECT_EQ(GetSoundState(sound), 0) << name << ": still playing a second after a 2 s fade";
    DeleteSound(sound);
  }
  EndSession();
}

class SoundFadeEndTest : public SoundStopTest, public testing::WithParamInterface<bool> {};

// Stopping a fading sound ramps it down from where its fade has got to; a
// second, shorter fade carries on from there too. Neither jumps.
TEST_P(SoundFadeEndTest, StopOrShorterFadeDuringAFadeCarriesOnFromItsLevel) {
  const bool stop = GetParam();
  const int rate = DeviceRate();
  ASSERT_GT(rate, 0);
  const int level = ReadWavSamples(FixturePath("constant.wav"))[0];
  int sound = StartLooped("constant.wav");
  ASSERT_TRUE(WaitForFrames(4800));
  ASSERT_EQ(FadeOutSound(sound, 2000), 0);
  ASSERT_TRUE(WaitForFrames(static_cast<std::size_t>(rate / 2)));
  if (stop) {
    ASSERT_EQ(StopSound(sound), 0);
    EXPECT_EQ(GetSoundState(sound), 0) << "stopped at once";
  } else {
    ASSERT_EQ(FadeOutSound(sound, 100), 0);
    EXPECT_EQ(GetSoundState(sound), 1);
  }
  EXPECT_TRUE(WaitFor([&] { return GetSoundState(sound) == 0; }));
  ASSERT_TRUE(WaitForFrames(4800));

  std::vector<std::int16_t> out = EndSession();
  Envelope fall = FindFall(out, level);
  const std::size_t frames = fall.end - fall.begin;
  // About half a second of the slow fade (the capture runs behind the mixer
  // by a few buffers), then the quick end.
  EXPECT_GT(frames, static_cast<std::size_t>(rate / 2));
  EXPECT_LT(frames, static_cast<std::size_t>(rate / 2 + rate / 10 + rate / 5));
  const int most_step = stop ? level / kRampFrames + 2 : level * 10 / rate + 2;
  for (std::size_t i = fall.begin; i <= fall.end; ++i) {
    ASSERT_LE(out[2 * i], out[2 * i - 2]) << "rose at frame " << i;
    ASSERT_LE(out[2 * i - 2] - out[2 * i], most_step) << "jumped at frame " << i;
  }
  // The quick end starts from about three quarters of the level.
  const std::size_t quick = stop ? kRampFrames : rate / 10;
  EXPECT_GT(out[2 * (fall.end - quick)], level / 2);
}

INSTANTIATE_TEST_SUITE_P(Ends, SoundFadeEndTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& test) {
                           return test.param ? "stopped" : "faded_again";
                         });

}  // namespace

// Files' loudness measured in the background (EBU R128), and two sounds 20
// LU apart heard within 1 LU of each other once matched.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "board/loudness_match.h"
#include "platform/platform.h"
#include "platform/sound/sound_device.h"
#include "sound_capture.h"
#include "sound_device_fixture.h"

namespace {

SoundLoudness Measured(const std::string& path) {
  SoundLoudness loudness{};
  const int request = RequestSoundLoudness(path.c_str());
  EXPECT_GT(request, 0);
  int taken = 0;
  EXPECT_TRUE(WaitFor([&] { return (taken = TakeSoundLoudness(request, &loudness)) != 0; }));
  EXPECT_EQ(taken, 1);
  return loudness;
}

// The integrated loudness of interleaved stereo samples at 48 kHz.
double LoudnessOf(const std::int16_t* samples, std::size_t frames) {
  ebur128_state* state = ebur128_init(2, 48000, EBUR128_MODE_I);
  ebur128_add_frames_short(state, samples, frames);
  double lufs = 0;
  ebur128_loudness_global(state, &lufs);
  ebur128_destroy(&state);
  return lufs;
}

class SoundLoudnessTest : public SoundDeviceTest {};

TEST_F(SoundLoudnessTest, FilesAreMeasuredWithTheirSizeAndTime) {
  SoundFrameShown();  // the survey begins after the first frame
  struct Case {
    const char* name;
    double lufs, peak;
  };
  const Case cases[] = {{"loud_tone.wav", -12.0, -12.0},
                        {"quiet_tone.wav", -32.0, -32.0},
                        {"long_tone.ogg", -6.6, -6.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = FixturePath(c.name);
    const SoundLoudness loudness = Measured(path);
    // In both channels a 1 kHz tone's loudness is its peak level; K-weighting
    // takes 0.6 dB less off one at 440 Hz.
    EXPECT_NEAR(loudness.loudnessLufs, c.lufs, 0.6);
    EXPECT_NEAR(loudness.truePeakDb, c.peak, 0.3);
    long long size = 0;
    long long modified = 0;
    ASSERT_EQ(GetFileStamp(path.c_str(), &size, &modified), 0);
    EXPECT_EQ(loudness.size, size);
    EXPECT_EQ(loudness.modified, modified);
  }
  EXPECT_EQ(RequestSoundLoudness(FixturePath("no_such_file.wav").c_str()), -1);
  const int refused = RequestSoundLoudness(FixturePath("random.bin").c_str());
  if (refused > 0) {
    SoundLoudness none{};
    int taken = 0;
    EXPECT_TRUE(WaitFor([&] { return (taken = TakeSoundLoudness(refused, &none)) != 0; }));
    EXPECT_EQ(taken, -1) << "not a sound";
  }
  EXPECT_EQ(TakeSoundLoudness(123456, nullptr), -1);
}

TEST_F(SoundLoudnessTest, TwoSoundsTwentyLuApartAreHeardWithinOneLuOnceMatched) {
  SoundFrameShown();
  const char* names[] = {"loud_tone.wav", "quiet_tone.wav"};
  for (int i = 0; i < 2; ++i) {
    const std::string path = FixturePath(names[i]);
    const SoundLoudness loudness = Measured(path);
    const int sound = LoadSound(path.c_str(), 3);
    ASSERT_GE(sound, 0);
    ASSERT_EQ(SetSoundGainDb(sound, MatchGainDb(loudness.loudnessLufs, loudness.truePeakDb)), 0);
    ASSERT_EQ(StartSound(sound, kPlayOnce, 1), 0);
    ASSERT_TRUE(WaitFor([&] { return GetSoundState(sound) == 0; }));
    ASSERT_TRUE(WaitForFrames(4800));  // a silence between the two
    DeleteSound(sound);
  }
  std::vector<std::int16_t> out = EndSession();
  // The two tones one after the other: split at the silence between them.
  const std::size_t frames = out.size() / 2;
  std::size_t first = 0;
  while (first < frames && std::abs(out[2 * first]) < 50) ++first;
  std::size_t gap = first + 48000;
  while (gap < frames && std::abs(out[2 * gap]) + std::abs(out[2 * gap + 2]) > 0) ++gap;
  std::size_t second = gap;
  while (second < frames && std::abs(out[2 * second]) < 50) ++second;
  ASSERT_LT(second + 48000, frames);
  const double loud = LoudnessOf(out.data() + 2 * first, gap - first);
  const double quiet = LoudnessOf(out.data() + 2 * second, frames - second);
  std::printf("matched: %.2f LUFS and %.2f LUFS as heard\n", loud, quiet);
  EXPECT_NEAR(loud, kMatchedLufs, 1.0);
  EXPECT_NEAR(quiet, kMatchedLufs, 1.0);
  EXPECT_LT(std::fabs(loud - quiet), 1.0);
}

}  // namespace

// The sound layer, heard in what it mixes for the device (and once through SDL).
#include <SDL.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/sound/sound_device.h"
#include "sound_capture.h"
#include "sound_device_fixture.h"
#include "test_files.h"

namespace {

constexpr int kBuffers = 3;
constexpr std::size_t kToneFrames = 14400;               // 0.3 s at 48 kHz
constexpr double kToneRms = 16384 / 1.4142135623730951;  // a sine at -6 dBFS
constexpr int kLoud = 4096;                              // well under the tone's peak

class SoundTest : public SoundDeviceTest {
 protected:
  static void PlayOnceToEnd(int sound) {
    ASSERT_EQ(StartSound(sound, kPlayOnce, 1), 0);
    EXPECT_EQ(GetSoundState(sound), 1);
    EXPECT_TRUE(WaitFor([&] { return GetSoundState(sound) == 0; }));
  }
};

// ---- which files load ------------------------------------------------------

struct FileCase {
  const char* name;
  bool plays;
  // Refused here although the decoding library alone would read it: proof
  // that the content check, not the decoder, turns it away.
  bool library_alone_decodes;
};

const FileCase kFileCases[] = {
    {"tone_pcm16.wav", true, false},
    {"tone_pcm16_mono_44k.wav", true, false},  // resampled; mono to both sides
    {"tone_float32.wav", true, false},
    {"tone_msadpcm.wav", true, false},
    {"tone_imaadpcm.wav", true, false},
    {"tone_vorbis.ogg", true, false},
    {"tone.opus", true, false},
    {"tone_plain.mp3", true, false},
    {"tone_id3.mp3", true, false},
    {"tone_5_1.wav", true, false},  // six channels folded to stereo
    {"tone_5_1.ogg", true, false},
    {"bell", true, false},            // WAV with no extension
    {"wave_named.mp3", true, false},  // WAV under an MP3 name
    {"tiny.s3m", false, false},       // a tracker module
    {"tiny.mid", false, false},
    {"tone.flac", false, true},
    {"tone.aiff", false, true},
    {"tiny.mod", false, false},
    {"random.bin", false, false},
    {"empty.wav", false, false},
    {"no_samples.wav", false, false},  // a header and no frames
    {"folder.wav", false, false},
    {"unreadable.wav", false, false},
    {"missing.wav", false, false},
};

void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.name;
}

class SoundFileTest : public SoundTest, public testing::WithParamInterface<FileCase> {};

TEST_P(SoundFileTest, LoadsByContentAndPlaysToTheEnd) {
  const FileCase& file = GetParam();
  std::string path = FixturePath(file.name);
  if (std::string(file.name) == "unreadable.wav" && ReadsEveryFile()) {
    GTEST_SKIP() << "root reads every file";
  }
  if (file.library_alone_decodes) {
    SF_INFO info = {};
    SNDFILE* alone = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(alone, nullptr) << sf_strerror(nullptr);
    EXPECT_GT(info.frames, 0);
    sf_close(alone);
  }
  int sound = LoadSound(path.c_str(), kBuffers);
  if (!file.plays) {
    EXPECT_EQ(sound, -1);
    return;
  }
  ASSERT_GE(sound, 0);
  PlayOnceToEnd(sound);

  std::vector<std::int16_t> out = EndSession();
  SampleSpan loud = FindLoudSpan(out, kLoud);
  double frames = (loud.end - loud.begin) / 2.0;
  EXPECT_NEAR(frames, kToneFrames, 480) << "about 0.3 s, within 10 ms";
  // Lossy encoders keep the level within a fraction of a dB; a wrong decode
  // (noise, the wrong sample format) misses it by far more.
  EXPECT_NEAR(DecibelsBetween(Rms(&out[loud.begin], &out[0] + loud.end), kToneRms), 0.0, 1.0);
}

std::string FileCaseName(const testing::TestParamInfo<FileCase>& test) {
  std::string name = test.param.name;
  std::replace_if(
      name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SoundFileTest, testing::ValuesIn(kFileCases), FileCaseName);

TEST_F(SoundTest, RelativePathsStartAtTheCurrentDirectoryOfTheCall) {
  const std::string saved = CurrentFolder();
  ASSERT_FALSE(saved.empty());
  std::string folder = ZARBELLE_FIXTURE_DIR;
  std::string parent = folder.substr(0, folder.rfind('/'));
  std::string below = folder.substr(folder.rfind('/') + 1) + "/bell";

  ASSERT_TRUE(EnterFolder(folder));
  EXPECT_GE(LoadSound("bell", kBuffers), 0);
  EXPECT_EQ(LoadSound(below.c_str(), kBuffers), -1);
  ASSERT_TRUE(EnterFolder(parent));
  EXPECT_GE(LoadSound(below.c_str(), kBuffers), 0);
  EXPECT_EQ(LoadSound("bell", kBuffers), -1);

  ASSERT_TRUE(EnterFolder(saved));
}

// A speaker on one side is heard on that side alone, at its share of the
// side (back right: one of 1 + 0.707 + 1 in 5.1).
TEST_F(SoundTest, MoreThanTwoChannelsFoldToTheirSides) {
  int sound = LoadSound(FixturePath("tone_back_right.wav").c_str(), kBuffers);
  ASSERT_GE(sound, 0);
  PlayOnceToEnd(sound);

  std::vector<std::int16_t> out = EndSession();
  std::vector<std::int16_t> left;
  std::vector<std::int16_t> right;
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
    left.push_back(out[i]);
    right.push_back(out[i + 1]);
  }
  EXPECT_EQ(FindLoudSpan(left, 0).end, 0u) << "nothing on the left";
  SampleSpan heard = FindLoudSpan(right, kLoud / 4);
  ASSERT_GT(heard.end, 0u);
  EXPECT_NEAR(static_cast<double>(heard.end - heard.begin), kToneFrames, 480);
  EXPECT_NEAR(DecibelsBetween(Rms(&right[heard.begin], &right[0] + heard.end), kToneRms),
              20.0 * std::log10(1.0 / 2.7071068), 0.2);
}

// ---- levels ----------------------------------------------------------------

TEST_F(SoundTest, NewSoundPlaysItsSamplesUnchanged) {
  std::vector<std::int16_t> in = ReadWavSamples(FixturePath("sine_1k.wav"));
  ASSERT_FALSE(in.empty());
  int sound = LoadSound(FixturePath("sine_1k.wav").c_str(), kBuffers);
  ASSERT_GE(sound, 0);
  PlayOnceToEnd(sound);

  std::vector<std::int16_t> out = EndSession();
  auto first = std::find_if(out.begin(), out.end(), [](std::int16_t s) { return s != 0; });
  auto in_first = std::find_if(in.begin(), in.end(), [](std::int16_t s) { return s != 0; });
  std::size_t offset = (first - out.begin()) - (in_first - in.begin());
  ASSERT_GE(out.size(), offset + in.size());
  EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin() + offset));
  EXPECT_TRUE(std::all_of(out.begin() + offset + in.size(), out.end(),
                          [](std::int16_t s) { return s == 0; }));
}

struct LevelCase {
  int level;
  bool silent;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
  *os << "level " << c.level;
}

class SoundLevelTest : public SoundTest, public testing::WithParamInterface<LevelCase> {};

TEST_P(SoundLevelTest, OutputFollowsTheVolumeCurve) {
  const LevelCase& level = GetParam();
  std::vector<std::int16_t> in = ReadWavSamples(FixturePath("sine_1k.wav"));
  int sound = LoadSound(FixturePath("sine_1k.wav").c_str(), kBuffers);
  ASSERT_GE(sound, 0);
  ASSERT_EQ(SetSoundVolume(level.level, sound), 0);
  PlayOnceToEnd(sound);

  std::vector<std::int16_t> out = EndSession();
  SampleSpan heard = FindLoudSpan(out, 0);
  if (level.silent) {
    EXPECT_EQ(heard.end, 0u) << "every sample is zero";
    return;
  }
  double expected_db = 50.0 * std::log10(level.level / 255.0);
  double in_rms = Rms(in.data(), in.data() + in.size());
  double out_rms = Rms(&out[heard.begin], &out[0] + heard.end);
  EXPECT_NEAR(DecibelsBetween(out_rms, in_rms), expected_db, 0.1);
  EXPECT_NEAR((heard.end - heard.begin) / 2.0, in.size() / 2.0, 48) << "all of it played";
}

INSTANTIATE_TEST_SUITE_P(Levels, SoundLevelTest,
                         testing::Values(LevelCase{200, false}, LevelCase{127, false},
                                         LevelCase{25, false}, LevelCase{0, true},
                                         LevelCase{-40, true}),
                         [](const testing::TestParamInfo<LevelCase>& test) {
                           int level = test.param.level;
                           return (level < 0 ? "minus" : "level") + std::to_string(std::abs(level));
                         });

TEST_F(SoundTest, VolumeChangeAppliesToThePlayingSound) {
  std::vector<std::int16_t> in = ReadWavSamples(FixturePath("sine_1k.wav"));
  double in_rms = Rms(in.data(), in.data() + in.size());
  int sound = LoadSound(FixturePath("sine_1k.wav").c_str(), kBuffers);
  ASSERT_GE(sound, 0);
  ASSERT_EQ(StartSound(sound, kPlayLoop, 1), 0);
  ASSERT_TRUE(WaitForFrames(9600));
  ASSERT_EQ(SetSoundVolume(25, sound), 0);
  ASSERT_TRUE(WaitForFrames(14400));
  ASSERT_EQ(StopSound(sound), 0);

  // Windows of ten periods of the 1 kHz sine, from the first sound on; the
  // last one, cut by the stop, is left out.
  std::vector<std::int16_t> out = EndSession();
  SampleSpan heard = FindLoudSpan(out, 0);
  constexpr std::size_t kWindow = 480 * 2;
  std::vector<double> db;
  for (std::size_t at = heard.begin; at + kWindow <= heard.end; at += kWindow) {
    db.push_back(DecibelsBetween(Rms(&out[at], &out[at] + kWindow), in_rms));
  }
  db.pop_back();
  auto change = std::find_if(db.begin(), db.end(), [](double d) { return d < -1.0; });
  ASSERT_NE(change, db.end()) << "the level never dropped";
  EXPECT_GE(change - db.begin(), 10) << "at least 0.1 s at full level first";
  // The window just before the drop may hold the start of the ramp.
  EXPECT_TRUE(std::all_of(db.begin(), change - 1, [](double d) { return std::abs(d) < 0.01; }));
  ASSERT_GE(db.end() - change, 12) << "at least 0.1 s at the new level";
  double expected_db = 50.0 * std::log10(25 / 255.0);
  // One window for the ramp from the old gain to the new one.
  for (auto d = change + 1; d != db.end(); ++d) EXPECT_NEAR(*d, expected_db, 0.1);
}

// ---- voices ----------------------------------------------------------------

struct OverlapCase {
  const char* name;
  int buffers;
  int extreme;  // the largest sample, or the smallest for a negative signal
};

void PrintTo(const OverlapCase& c, std::ostream* os) {
  *os << c.name << " on " << c.buffers << " voices";
}

class SoundOverlapTest : public SoundTest, public testing::WithParamInterface<OverlapCase> {};

// Starting twice in a row: with one voice the second start restarts it,
// with more the two play together and their sum saturates, never wraps.
TEST_P(SoundOverlapTest, RestartUsesTheNextVoice) {
  const OverlapCase& overlap = GetParam();
  int sound = LoadSound(FixturePath(overlap.name).c_str(), overlap.buffers);
  ASSERT_GE(sound, 0);
  ASSERT_EQ(StartSound(sound, kPlayOnce, 1), 0);
  ASSERT_EQ(StartSound(sound, kPlayOnce, 1), 0);
  EXPECT_TRUE(WaitFor([&] { return GetSoundState(sound) == 0; }));

  std::vector<std::int16_t> out = EndSession();
  auto [low, high] = std::minmax_element(out.begin(), out.end());
  if (overlap.extreme > 0) {
    EXPECT_EQ(*high, overlap.extreme);
    EXPECT_EQ(*low, 0);
  } else {
    EXPECT_EQ(*low, overlap.extreme);
    EXPECT_EQ(*high, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Voices, SoundOverlapTest,
                         testing::Values(OverlapCase{"constant.wav", 1, 24576},
                                         OverlapCase{"constant.wav", 3, 32767},
                                         OverlapCase{"constant_negative.wav", 3, -32768}),
                         [](const testing::TestParamInfo<OverlapCase>& test) {
                           return std::string(test.param.extreme < 0 ? "negative" : "positive") +
                                  "_with_" + std::to_string(test.param.buffers) + "_voices";
                         });

TEST_F(SoundTest, LoopPlaysUntilStopped) {
  int sound = LoadSound(FixturePath("tone_pcm16.wav").c_str(), kBuffers);
  ASSERT_GE(sound, 0);
  ASSERT_EQ(StartSound(sound, kPlayLoop, 1), 0);
  ASSERT_TRUE(WaitForFrames(4 * kToneFrames));
  EXPECT_EQ(GetSoundState(sound), 1);
  EXPECT_EQ(StopSound(sound), 0);
  EXPECT_EQ(GetSoundState(sound), 0);
  ASSERT_TRUE(WaitForFrames(9600));

  std::vector<std::int16_t> out = EndSession();
  SampleSpan loud = FindLoudSpan(out, kLoud);
  EXPECT_GE((loud.end - loud.begin) / 2, 4 * kToneFrames - 480);
  EXPECT_GE((out.size() - loud.end) / 2, 4800u) << "silent after the stop";
}

TEST_F(SoundTest, StopSoundStopsOnlyThatSoundAndLeavesAStoppedOneLoaded) {
  int first = LoadSound(FixturePath("tone_pcm16.wav").c_str(), kBuffers);
  int second = LoadSound(FixturePath("tone_pcm16.wav").c_str(), kBuffers);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  ASSERT_NE(first, second);
  ASSERT_EQ(StartSound(first, kPlayLoop, 1), 0);
  ASSERT_EQ(StartSound(second, kPlayLoop, 1), 0);

  EXPECT_EQ(StopSound(first), 0);
  EXPECT_EQ(GetSoundState(first), 0);
  EXPECT_EQ(GetSoundState(second), 1);
  EXPECT_EQ(StopSound(first), 0);
  EXPECT_EQ(GetSoundState(first), 0);
  EXPECT_EQ(StartSound(first, kPlayOnce, 1), 0);
  EXPECT_EQ(GetSoundState(first), 1);
}

// ---- handles ---------------------------------------------------------------

TEST_F(SoundTest, InvalidHandlesAndPlayTypesGiveMinusOne) {
  std::string tone = FixturePath("tone_pcm16.wav");
  int deleted = LoadSound(tone.c_str(), kBuffers);
  ASSERT_GE(deleted, 0);
  ASSERT_EQ(DeleteSound(deleted), 0);
  int kept = LoadSound(tone.c_str(), kBuffers);
  ASSERT_GE(kept, 0);
  EXPECT_NE(kept, deleted) << "a deleted handle is not given out again";
  int cleared = LoadSound(tone.c_str(), kBuffers);
  ASSERT_GE(cleared, 0);
  ASSERT_EQ(DeleteAllSounds(), 0);
  int live = LoadSound(tone.c_str(), kBuffers);
  ASSERT_GE(live, 0);

  for (int handle : {-1, -2, 1 << 30, deleted, kept, cleared}) {
    if (handle == live) continue;  // a reissued handle is valid again
    SCOPED_TRACE(handle);
    EXPECT_EQ(StartSound(handle, kPlayOnce, 1), -1);
    EXPECT_EQ(GetSoundState(handle), -1);
    EXPECT_EQ(StopSound(handle), -1);
    EXPECT_EQ(SetSoundVolume(128, handle), -1);
    EXPECT_EQ(DeleteSound(handle), -1);
  }
  for (int play_type : {0, 2, 4, -1}) EXPECT_EQ(StartSound(live, play_type, 1), -1);
  EXPECT_EQ(GetSoundState(live), 0);
}

TEST_F(SoundTest, DeletingPlayingSoundsSilencesThem) {
  std::string tone = FixturePath("tone_pcm16.wav");
  int first = LoadSound(tone.c_str(), kBuffers);
  int second = LoadSound(tone.c_str(), kBuffers);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  ASSERT_EQ(StartSound(first, kPlayLoop, 1), 0);
  ASSERT_EQ(StartSound(second, kPlayLoop, 1), 0);
  ASSERT_TRUE(WaitForFrames(4800));
  EXPECT_EQ(DeleteSound(first), 0);
  EXPECT_EQ(GetSoundState(first), -1);
  EXPECT_EQ(GetSoundState(second), 1);
  EXPECT_EQ(DeleteAllSounds(), 0);
  EXPECT_EQ(GetSoundState(second), -1);
  ASSERT_TRUE(WaitForFrames(9600));

  std::vector<std::int16_t> out = EndSession();
  SampleSpan heard = FindLoudSpan(out, 0);
  ASSERT_GT(heard.end, 0u);
  EXPECT_GE((out.size() - heard.end) / 2, 4800u) << "silent after the deletes";
}

// ---- the device ------------------------------------------------------------

using SoundSdlDeviceTest = SdlSoundDeviceTest;

TEST_F(SoundSdlDeviceTest, DeviceIsSixteenBitStereoNamedAfterTheProgram) {
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  ASSERT_TRUE(QuerySoundDevice(&frequency, &format, &channels));
  EXPECT_EQ(frequency, 48000);
  EXPECT_EQ(format, AUDIO_S16SYS);
  EXPECT_EQ(channels, 2);
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME), "Zarbelle");
}

// The audio thread mixing while the main thread sets levels as the level
// strip does, every frame for every sound, whether or not they changed:
// the playing sound is heard at full level, then, after one block's ramp,
// at the new level, and at nothing in between.
TEST_F(SoundSdlDeviceTest, ALevelSetWhileTheDeviceMixesIsHeardAtThatLevel) {
  const std::vector<std::int16_t> in = ReadWavSamples(FixturePath("sine_1k.wav"));
  const double in_rms = Rms(in.data(), in.data() + in.size());
  const int sound = LoadSound(FixturePath("sine_1k.wav").c_str(), kBuffers);
  std::vector<int> others;
  for (int i = 0; i < 100; ++i)
    others.push_back(LoadSound(FixturePath("tone_pcm16.wav").c_str(), 1));
  ASSERT_GE(sound, 0);
  ASSERT_GE(*std::min_element(others.begin(), others.end()), 0);
  ASSERT_EQ(StartSound(sound, kPlayLoop, 1), 0);
  // What was captured by the start is silence: 0.2 s of the sound from it.
  ASSERT_TRUE(WaitForFrames(CapturedBytes(capture_) / kCaptureFrameBytes + 9600));
  for (int frame = 0; frame < 60; ++frame) {
    ASSERT_EQ(SetSoundVolume(25, sound), 0);
    for (int other : others) ASSERT_EQ(SetSoundVolume(200, other), 0);
  }
  const std::size_t set_by = CapturedBytes(capture_) / kCaptureFrameBytes;
  ASSERT_TRUE(WaitForFrames(set_by + 14400));
  ASSERT_EQ(StopSound(sound), 0);

  std::vector<std::int16_t> out = EndSession();
  const SampleSpan heard = FindLoudSpan(out, 0);
  // Windows of ten periods of the 1 kHz sine, from the first sound on, up
  // to the stop's ramp.
  constexpr std::size_t kWindow = 480 * 2;
  std::vector<double> db;
  for (std::size_t at = heard.begin; at + 2 * kWindow <= heard.end; at += kWindow) {
    db.push_back(DecibelsBetween(Rms(&out[at], &out[at] + kWindow), in_rms));
  }
  const double expected_db = 50.0 * std::log10(25 / 255.0);
  const auto full = [](double d) { return std::abs(d) < 0.01; };
  const auto turned_down = [&](double d) { return std::abs(d - expected_db) < 0.1; };
  const auto change = std::find_if_not(db.begin(), db.end(), full);
  ASSERT_NE(change, db.end()) << "the level never changed";
  // A buffer or two of the 0.2 s may have gone by before the start.
  EXPECT_GE(change - db.begin(), 15) << "0.15 s at full level before the change";
  // The ramp of one block falls in at most two windows.
  const auto after = std::find_if(change, db.end(), turned_down);
  EXPECT_LE(after - change, 2) << "the ramp is one block long";
  ASSERT_GE(db.end() - after, 20) << "0.2 s at the new level";
  EXPECT_TRUE(std::all_of(after, db.end(), turned_down))
      << "nothing but the new level once it is reached";
}

// Sounds loaded and deleted by the hundred while another plays, some of
// them playing (silently) when they are deleted: the voices made and freed
// meanwhile take nothing from the one heard, which is its own samples,
// loop after loop, unchanged.
TEST_F(SoundSdlDeviceTest, SoundsAddedAndDeletedWhileOnePlaysTakeNothingFromIt) {
  const std::vector<std::int16_t> in = ReadWavSamples(FixturePath("sine_1k.wav"));
  const std::size_t in_frames = in.size() / 2;
  const int sound = LoadSound(FixturePath("sine_1k.wav").c_str(), kBuffers);
  ASSERT_GE(sound, 0);
  const std::size_t started_by = CapturedBytes(capture_) / kCaptureFrameBytes;
  ASSERT_EQ(StartSound(sound, kPlayLoop, 1), 0);
  ASSERT_TRUE(WaitForFrames(started_by + 4800));
  const std::string tone = FixturePath("tone_pcm16.wav");
  for (int round = 0; round < 3; ++round) {
    std::vector<int> added;
    for (int i = 0; i < 150; ++i) {
      const int other = LoadSound(tone.c_str(), kBuffers);
      ASSERT_GE(other, 0);
      ASSERT_EQ(SetSoundVolume(0, other), 0);
      if (i % 3 == 0) {
        ASSERT_EQ(StartSound(other, kPlayLoop, 1), 0);
      }
      added.push_back(other);
    }
    for (std::size_t i = 0; i < added.size(); i += 2) ASSERT_EQ(DeleteSound(added[i]), 0);
    for (std::size_t i = 1; i < added.size(); i += 2) ASSERT_EQ(DeleteSound(added[i]), 0);
  }
  // More than two loops of it after the start, however long the loads took.
  const std::size_t churned_by = CapturedBytes(capture_) / kCaptureFrameBytes;
  ASSERT_TRUE(WaitForFrames(std::max(churned_by + 4800, started_by + 2 * in_frames + 4800)));
  ASSERT_EQ(GetSoundState(sound), 1);
  ASSERT_EQ(StopSound(sound), 0);

  std::vector<std::int16_t> out = EndSession();
  // The sound's first frame that is not silent, in the file and in what
  // was heard, lines the two up.
  const std::size_t in_first = FindLoudSpan(in, 0).begin / 2;
  const SampleSpan heard = FindLoudSpan(out, 0);
  ASSERT_GE(heard.begin / 2, in_first);
  const std::size_t start = heard.begin / 2 - in_first;
  // Up to the stop, which ramps the last block down.
  ASSERT_GT(heard.end / 2, start + 512);
  const std::size_t checked = heard.end / 2 - 512 - start;
  ASSERT_GT(checked, 2 * in_frames) << "more than two loops heard";
  std::size_t wrong = 0;
  std::size_t first_wrong = 0;
  for (std::size_t f = 0; f < checked; ++f) {
    const std::size_t at = (start + f) * 2;
    const std::size_t from = (f % in_frames) * 2;
    if (out[at] != in[from] || out[at + 1] != in[from + 1]) {
      if (wrong++ == 0) first_wrong = f;
    }
  }
  EXPECT_EQ(wrong, 0u) << "first at frame " << first_wrong << " of " << checked;
}

// No device at all: the sounds load as usual, play on the outputs' clock,
// unheard, and end when they would have; the output says it is silent.
TEST(SoundWithoutDeviceTest, SoundsLoadAndEndInTime) {
  SDL_Init(0);
  AudioEnvironment saved = SaveAudioEnvironment();
  // Kept for the whole test: the outputs keep looking for a device.
  SetEnvironment("SDL_AUDIODRIVER", "zarbelle_no_such_driver");
  ASSERT_TRUE(OpenSoundDevice());
  int rate = 0;
  std::uint16_t format = 0;
  int channels = 0;
  ASSERT_TRUE(QuerySoundDevice(&rate, &format, &channels));
  EXPECT_EQ(rate, 48000);
  EXPECT_EQ(GetSoundOutputState(kSoundOutputMain, nullptr, 0, nullptr), kOutputSilent);
  EXPECT_EQ(GetSoundOutputState(kSoundOutputCue, nullptr, 0, nullptr), kOutputOff);

  const int sound = LoadSound(FixturePath("sine_1k.wav").c_str(), kBuffers);
  ASSERT_GE(sound, 0) << "a sound loads without a device";
  for (int handle : {-1, sound + 1}) EXPECT_EQ(StartSound(handle, kPlayOnce, 1), -1);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(StartSound(sound, kPlayOnce, 1), 0);
  EXPECT_EQ(GetSoundState(sound), 1);
  // Its length on the clock at the least; ended well before a generous bound.
  while (GetSoundState(sound) == 1 &&
         std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(GetSoundState(sound), 0) << "it ends by itself";
  EXPECT_GE(took, std::chrono::milliseconds(480)) << "not before its half second has passed";
  // A preview is counted on the cue's clock the same way.
  EXPECT_EQ(StartSoundPreview(sound), 0);
  EXPECT_EQ(GetSoundPreviewState(sound), 1);
  EXPECT_EQ(GetSoundState(sound), 0) << "a preview is not on the main output";
  EXPECT_EQ(StopAllSoundPreviews(), 0);
  EXPECT_EQ(GetSoundPreviewState(sound), 0);
  EXPECT_EQ(DeleteSound(sound), 0);
  EXPECT_EQ(GetSoundState(sound), -1);
  CloseSoundDevice();
  RestoreAudioEnvironment(saved);
}

// The disk driver waiting delay ms after each buffer it writes (to
// nowhere), opened; a fixture sound of three seconds loaded on it.
class SoundStalledDeviceTest : public testing::Test {
 protected:
  void Open(const char* delay) {
    SDL_Init(0);
    saved_ = SaveAudioEnvironment();
    SetEnvironment("SDL_AUDIODRIVER", "disk");
    SetEnvironment("SDL_DISKAUDIOFILE", "/dev/null");
    SetEnvironment("SDL_DISKAUDIODELAY", delay);
    ASSERT_TRUE(OpenSoundDevice());
    sound_ = LoadSound(FixturePath("song_pcm16.wav").c_str(), kBuffers);
    ASSERT_GE(sound_, 0);
  }
  void TearDown() override {
    CloseSoundDevice();
    RestoreAudioEnvironment(saved_);
  }

  // Starts the sound and watches it until it ends (a minute at most): how
  // long that took, how much further on than the time since its start it
  // ever was, and whether the main output ever stopped playing meanwhile.
  struct Watched {
    std::chrono::steady_clock::duration took{};
    long long worstAheadMs = -1000000;
    bool outputLeft = false;
  };
  Watched PlayWatched() {
    using SteadyClock = std::chrono::steady_clock;
    Watched watched;
    const auto started = SteadyClock::now();
    EXPECT_EQ(StartSound(sound_, kPlayOnce, 1), 0);
    while (GetSoundState(sound_) == 1 && SteadyClock::now() - started < std::chrono::seconds(60)) {
      SoundTimes times{};
      // Read before the time, so that the time is never the earlier one.
      EXPECT_EQ(GetSoundTimes(sound_, &times), 0);
      const auto elapsed =
          std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - started);
      if (times.playing == 1) {
        watched.worstAheadMs =
            std::max<long long>(watched.worstAheadMs, times.positionMs - elapsed.count());
      }
      watched.outputLeft = watched.outputLeft || GetSoundOutputState(kSoundOutputMain, nullptr, 0,
                                                                     nullptr) != kOutputPlaying;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    watched.took = SteadyClock::now() - started;
    return watched;
  }

  AudioEnvironment saved_;
  int sound_ = -1;
};

// A device that stops calling back (a stalled sound server: here the disk
// driver waiting four seconds after each buffer) is taken as gone and the
// clock makes up for the time it went unnoticed. A sound started during
// that time plays from its own start: it is never further on than the time
// since it started, and it does not end before its length.
TEST_F(SoundStalledDeviceTest, SoundStartedWhileTheDeviceStallsPlaysFromItsStart) {
  ASSERT_NO_FATAL_FAILURE(Open("4000"));
  // The device has mixed its one buffer; the start comes a second later,
  // before the stall can be noticed.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const Watched watched = PlayWatched();
  EXPECT_EQ(GetSoundState(sound_), 0) << "it ends by itself";
  EXPECT_GE(watched.took, std::chrono::milliseconds(2900)) << "not before its three seconds";
  // A buffer or two of the device's and a clock step at most.
  EXPECT_LE(watched.worstAheadMs, 100) << "ms further on than the time since its start";
}

// A device just opened that is slow to start (a stream on a PulseAudio null
// sink loaded just before waits out the sink's first two seconds after its
// first buffers; here the disk driver waits 600 ms after each buffer of 2.7 ms,
// through its first few dozen). It is not taken as gone, and the sounds keep
// their time meanwhile: a three-second sound ends after its three seconds and
// long before the device alone would have played it out (over ten minutes at
// that pace), and it is never further on than the time since it started.
TEST_F(SoundStalledDeviceTest, SoundsKeepTheirTimeWhileANewDeviceIsSlowToStart) {
  ASSERT_NO_FATAL_FAILURE(Open("600"));
  const Watched watched = PlayWatched();
  EXPECT_EQ(GetSoundState(sound_), 0) << "it ends by itself, on the outputs' time";
  EXPECT_GE(watched.took, std::chrono::milliseconds(2900)) << "not before its three seconds";
  EXPECT_LE(watched.worstAheadMs, 100) << "ms further on than the time since its start";
  EXPECT_FALSE(watched.outputLeft) << "a device that still calls back is not taken as gone";
}

// A device that is not there at the start and appears later (here the disk
// driver's file, whose folder is made only once the board runs): the
// output looks for it again by itself, with no restart of the sound layer,
// and a sound started meanwhile is heard on it once it opens.
TEST(SoundLateDeviceTest, DeviceThatAppearsLaterIsOpenedAndHeard) {
  SDL_Init(0);
  AudioEnvironment saved = SaveAudioEnvironment();
  const std::string folder = MakeTestFolder("late_device");
  ASSERT_FALSE(folder.empty());
  const std::string later = folder + "/later";
  const std::string capture = later + "/out.raw";
  SetEnvironment("SDL_AUDIODRIVER", "disk");
  SetEnvironment("SDL_DISKAUDIOFILE", capture.c_str());
  ASSERT_TRUE(OpenSoundDevice());
  EXPECT_EQ(GetSoundOutputState(kSoundOutputMain, nullptr, 0, nullptr), kOutputSilent)
      << "no device while its file cannot be made";
  const int sound = LoadSound(FixturePath("sine_1k.wav").c_str(), kBuffers);
  ASSERT_GE(sound, 0);
  ASSERT_EQ(StartSound(sound, kPlayLoop, 1), 0);
  ASSERT_TRUE(MakeFolder(later));
  EXPECT_TRUE(WaitFor([] {
    return GetSoundOutputState(kSoundOutputMain, nullptr, 0, nullptr) == kOutputPlaying;
  })) << "the device that appeared is opened";
  EXPECT_EQ(GetSoundState(sound), 1) << "the sound went on meanwhile";
  EXPECT_TRUE(WaitForCapturedFrames(capture, 9600));
  EXPECT_EQ(StopSound(sound), 0);
  EXPECT_EQ(DeleteSound(sound), 0);
  CloseSoundDevice();
  const SampleSpan heard = FindLoudSpan(ReadCapture(capture), kLoud);
  EXPECT_GT(heard.end, heard.begin) << "the sound started before the device is heard on it";
  RemoveTestFolder(folder);
  RestoreAudioEnvironment(saved);
}

}  // namespace

// Where a sound is, as the mixer tells it: the length of every accepted
// format (an MP3 that only estimates it counted in the background), the
// place of a playing start, a loop's pass and a fade's time left; a sound's
// own gain on exact samples, and the limiter on a sum past full scale.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sound/sound_device.h"
#include "sound_capture.h"
#include "sound_device_fixture.h"

namespace {

constexpr int kBuffers = 3;
constexpr int kRate = 48000;

// The frames the file decodes to, read to its end (all fixtures here are
// at 48 kHz, the mix's rate).
std::int64_t DecodedFrames(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return -1;
  std::vector<float> piece(4096 * static_cast<std::size_t>(info.channels));
  std::int64_t frames = 0;
  sf_count_t got = 0;
  while ((got = sf_readf_float(file, piece.data(), 4096)) > 0) frames += got;
  sf_close(file);
  return frames;
}

SoundTimes TimesOf(int sound) {
  SoundTimes times{};
  EXPECT_EQ(GetSoundTimes(sound, &times), 0);
  return times;
}

class SoundTimesTest : public SoundDeviceTest {};

TEST_F(SoundTimesTest, TheLengthIsExactForEveryFormat) {
  // The survey counts only once the board has shown a frame.
  SoundFrameShown();
  const char* names[] = {"tone_pcm16.wav",        "tone_vorbis.ogg",   "tone.opus",
                         "tone_plain.mp3",        "long_tone.wav",     "long_tone.ogg",
                         "long_tone.opus",        "long_tone_cbr.mp3", "long_vbr_tagged.mp3",
                         "long_vbr_untagged.mp3", "long_msadpcm.wav",  "song_pcm16.wav"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string path = FixturePath(name);
    const int sound = LoadSound(path.c_str(), kBuffers);
    ASSERT_GE(sound, 0);
    SoundTimes times = TimesOf(sound);
    if (times.lengthExact == 0) {
      EXPECT_NE(std::string(name).find(".mp3"), std::string::npos) << "only MP3 estimates";
      std::printf("%s: estimated %d ms until counted\n", name, times.lengthMs);
      ASSERT_TRUE(WaitFor([&] { return TimesOf(sound).lengthExact == 1; }));
      times = TimesOf(sound);
    }
    std::int64_t frames = DecodedFrames(path);
    int rate = kRate;
    if (std::string(name) == "long_msadpcm.wav") rate = 8000;
    ASSERT_GT(frames, 0);
    const int expected = static_cast<int>(frames * 1000 / rate);
    EXPECT_NEAR(times.lengthMs, expected, 1);
    EXPECT_EQ(times.playing, 0);
    EXPECT_EQ(times.positionMs, 0);
    EXPECT_EQ(times.fadeLeftMs, -1);
    DeleteSound(sound);
  }
}

TEST_F(SoundTimesTest, ThePlaceOfAStartALoopsPassAndAFade) {
  struct Case {
    const char* name;
    int playType;
    std::size_t framesPlayed;
    int position;  // ms into the pass
  };
  const Case cases[] = {
      {"long_tone.wav", kPlayOnce, 48000, 1000},             // from its file
      {"tone_pcm16.wav", kPlayLoop, 4 * 14400 + 4800, 100},  // kept whole, fifth pass
      {"long_tone.wav", kPlayLoop, 153600 + 24000, 500},     // from its file, second pass
      {"long_tone_cbr.mp3", kPlayOnce, 96000, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int sound = LoadSound(FixturePath(c.name).c_str(), kBuffers);
    ASSERT_GE(sound, 0);
    ASSERT_EQ(StartSound(sound, c.playType, 1), 0);
    SoundTimes times = TimesOf(sound);
    EXPECT_EQ(times.playing, 1);
    EXPECT_EQ(times.looping, c.playType == kPlayLoop ? 1 : 0);
    EXPECT_EQ(times.positionMs, 0) << "nothing mixed yet";
    ASSERT_TRUE(WaitForFrames(c.framesPlayed));
    times = TimesOf(sound);
    // One mixing block (256 frames, 5 ms) either way.
    EXPECT_NEAR(times.positionMs, c.position, 6);
    EXPECT_EQ(times.fadeLeftMs, -1);
    ASSERT_EQ(FadeOutSound(sound, 1000), 0);
    ASSERT_TRUE(WaitForFrames(12000));
    times = TimesOf(sound);
    EXPECT_EQ(times.playing, 1);
    EXPECT_NEAR(times.fadeLeftMs, 750, 6);
    ASSERT_TRUE(WaitFor([&] { return GetSoundState(sound) == 0; }));
    times = TimesOf(sound);
    EXPECT_EQ(times.playing, 0);
    EXPECT_EQ(times.fadeLeftMs, -1);
    DeleteSound(sound);
  }
}

TEST_F(SoundTimesTest, ASoundsOwnGainOnExactSamples) {
  // constant.wav holds 24576 (0.75 of full scale) in both channels.
  struct Case {
    double decibels;
    int sample;
  };
  const Case cases[] = {{0.0, 24576}, {-6.0206, 12288}, {-20.0, 2458}, {2.0, 30939}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decibels);
    const int sound = LoadSound(FixturePath("constant.wav").c_str(), kBuffers);
    ASSERT_GE(sound, 0);
    ASSERT_EQ(SetSoundGainDb(sound, c.decibels), 0);
    ASSERT_EQ(StartSound(sound, kPlayOnce, 1), 0);
    ASSERT_TRUE(WaitFor([&] { return GetSoundState(sound) == 0; }));
    DeleteSound(sound);
  }
  std::vector<std::int16_t> out = EndSession();
  // Four runs of the constant one after another, each at its own gain.
  std::size_t at = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decibels);
    while (at < out.size() && std::abs(out[at]) < 100) ++at;
    const std::size_t begin = at;
    while (at < out.size() && std::abs(out[at]) >= 100) ++at;
    ASSERT_GT(at - begin, 20000u);
    for (std::size_t i = begin + 600; i < at - 600; ++i) ASSERT_NEAR(out[i], c.sample, 1) << i;
  }
  EXPECT_EQ(SetSoundGainDb(12345678, 0.0), -1) << "an invalid handle";
}

TEST_F(SoundTimesTest, AGainChangeIsHeardAtOnceWithoutStopping) {
  const int sound = LoadSound(FixturePath("long_tone.wav").c_str(), kBuffers);
  ASSERT_GE(sound, 0);
  ASSERT_EQ(StartSound(sound, kPlayLoop, 1), 0);
  ASSERT_TRUE(WaitForFrames(48000));
  const std::size_t before = CapturedBytes(capture_) / kCaptureFrameBytes;
  ASSERT_EQ(SetSoundGainDb(sound, -12.0), 0);
  ASSERT_TRUE(WaitForFrames(48000));
  EXPECT_EQ(GetSoundState(sound), 1);
  std::vector<std::int16_t> out = EndSession();
  ASSERT_GE(out.size(), 2 * (before + 48000));
  const std::int16_t* at = out.data() + 2 * before;
  const double loud = Rms(at - 2 * 24000, at);
  const double soft = Rms(at + 2 * 1024, at + 2 * 25024);
  EXPECT_NEAR(DecibelsBetween(soft, loud), -12.0, 0.2) << "within 1024 frames of the change";
}

// Power of the signal at hz, over whole periods, as a share of its power.
double ShareAt(const std::int16_t* left, std::size_t frames, double hz) {
  double sine = 0, cosine = 0, total = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const double x = left[2 * i];
    const double phase = 2 * M_PI * hz * static_cast<double>(i) / kRate;
    sine += x * std::sin(phase);
    cosine += x * std::cos(phase);
    total += x * x;
  }
  const double n = static_cast<double>(frames);
  const double fundamental = 2 * (sine * sine + cosine * cosine) / (n * n);
  return fundamental / (total / n);
}

TEST_F(SoundTimesTest, TwelveDecibelsOnALoudSoundAreLimitedNotClipped) {
  // sine_1k.wav peaks at -1 dBFS: +12 dB asks for four times full scale.
  const int sound = LoadSound(FixturePath("sine_1k.wav").c_str(), kBuffers);
  ASSERT_GE(sound, 0);
  ASSERT_EQ(SetSoundGainDb(sound, 12.0), 0);
  ASSERT_EQ(StartSound(sound, kPlayOnce, 1), 0);
  ASSERT_TRUE(WaitFor([&] { return GetSoundState(sound) == 0; }));
  std::vector<std::int16_t> out = EndSession();
  SampleSpan loud = FindLoudSpan(out, 1000);
  ASSERT_GT(loud.end - loud.begin, 2u * 20000);
  // Past the first 20 ms: a clean sine near full scale, no flat tops.
  const std::int16_t* steady = out.data() + loud.begin + 2 * 960;
  const std::size_t frames = 9600;  // 200 periods
  int flat = 0;
  std::int16_t peak = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const std::int16_t x = steady[2 * i];
    peak = std::max<std::int16_t>(peak, static_cast<std::int16_t>(std::abs(x)));
    // A flat top: two neighbours both at full scale.
    if (i > 0 && std::abs(x) >= 32767 && std::abs(steady[2 * i - 2]) >= 32767) ++flat;
  }
  const double distortion = 10 * std::log10(1 - ShareAt(steady, frames, 1000));
  std::printf("limited +12 dB sine: peak %d, %d flat tops, distortion %.1f dB\n", peak, flat,
              distortion);
  EXPECT_EQ(flat, 0);
  EXPECT_GT(peak, 29000) << "turned down only as far as needed";
  EXPECT_LT(distortion, -40.0) << "clipped would be about -10 dB";
}

}  // namespace

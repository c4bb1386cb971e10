// ADPCM WAV files, read a block at a time however long they are: the same
// samples as an independent decode of the whole file (SDL's), long ones
// streamed rather than held, and block layouts that cannot be refused.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sound/sound_decode.h"
#include "platform/sound/sound_source.h"
#include "platform/sound/sound_stream.h"

namespace {

std::string FixturePath(const std::string& name) {
  return std::string(ZARBELLE_FIXTURE_DIR) + "/" + name;
}

std::int16_t ToInt16(float value) {
  return static_cast<std::int16_t>(
      std::lrint(std::fmax(-32768.0f, std::fmin(32767.0f, value * 32768.0f))));
}

// Every frame of the file through the board's source, read in pieces of
// 777 frames (no multiple of a block), as 16-bit samples.
std::vector<std::int16_t> ReadWhole(const std::string& path, SoundSource* opened) {
  std::vector<std::int16_t> got;
  SoundFile file;
  EXPECT_TRUE(OpenSoundFile(path.c_str(), &file));
  SoundSource source;
  EXPECT_TRUE(OpenSoundSource(file, {SoundFormat::kWave, 0}, &source));
  const int channels = source.spec.channels;
  std::vector<float> piece(777 * static_cast<std::size_t>(channels));
  for (int frames; (frames = ReadSoundSource(&source, piece.data(), 777)) > 0;) {
    for (int i = 0; i < frames * channels; ++i) got.push_back(ToInt16(piece[i]));
  }
  *opened = source;
  CloseSoundSource(&source);
  CloseSoundFile(&file);
  return got;
}

// How far b is from a, as the ratio of a's power to that of the difference.
double SignalToDifference(const std::int16_t* a, const std::int16_t* b, std::size_t count) {
  double signal = 0.0;
  double difference = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    signal += static_cast<double>(a[i]) * a[i];
    difference += static_cast<double>(b[i] - a[i]) * (b[i] - a[i]);
  }
  return difference == 0.0 ? INFINITY : 10.0 * std::log10(signal / difference);
}

struct LongCase {
  const char* name;
  // IMA-ADPCM decodes to one set of samples. MS-ADPCM decoders differ in
  // their arithmetic and come out a few steps apart.
  bool exact;
};

void PrintTo(const LongCase& c, std::ostream* os) {
  *os << c.name;
}

class LongAdpcmTest : public testing::TestWithParam<LongCase> {};

TEST_P(LongAdpcmTest, BlocksGiveWhatAnIndependentDecodeOfTheWholeFileGives) {
  const std::string path = FixturePath(GetParam().name);
  SDL_AudioSpec spec;
  Uint8* whole = nullptr;
  Uint32 whole_bytes = 0;
  ASSERT_NE(SDL_LoadWAV(path.c_str(), &spec, &whole, &whole_bytes), nullptr) << SDL_GetError();
  ASSERT_EQ(spec.format, AUDIO_S16SYS);
  const auto* expected = reinterpret_cast<const std::int16_t*>(whole);
  const std::size_t expected_samples = whole_bytes / 2;

  SoundSource source;
  std::vector<std::int16_t> got = ReadWhole(path, &source);
  EXPECT_EQ(source.spec.channels, spec.channels);
  EXPECT_EQ(source.spec.rate, spec.freq);
  const int channels = source.spec.channels;
  EXPECT_EQ(static_cast<std::int64_t>(got.size()), source.totalFrames * channels)
      << "as long as the file said";

  // SDL ends at the length the file's fact chunk gives, inside the last
  // block; the source may give that block whole.
  ASSERT_GE(got.size(), expected_samples);
  EXPECT_LT(got.size() - expected_samples, std::size_t{2048} * channels);
  if (GetParam().exact) {
    std::size_t first_difference = expected_samples;
    for (std::size_t i = 0; i < expected_samples; ++i) {
      if (got[i] != expected[i]) {
        first_difference = i;
        break;
      }
    }
    EXPECT_EQ(first_difference, expected_samples)
        << "samples differ from frame " << first_difference / channels;
  } else {
    EXPECT_GT(SignalToDifference(expected, got.data(), expected_samples), 40.0);
  }
  SDL_FreeWAV(whole);
}

TEST_P(LongAdpcmTest, LoadsAsAStreamedSound) {
  LoadedSound sound;
  ASSERT_TRUE(LoadSoundFile(FixturePath(GetParam().name).c_str(), 48000, &sound));
  EXPECT_NE(sound.stream, nullptr) << "over three minutes: not decoded whole";
  EXPECT_EQ(sound.whole.frames, 0u);
  FreeLoadedSound(&sound);
}

// Damaged copies: bytes of the header and of block headers changed, and the
// file cut at several points. Each is refused or read to its end, within
// the length it claims (the sanitizer run checks every read).
TEST_P(LongAdpcmTest, DamagedCopiesAreReadToTheirEndOrRefused) {
  const std::string path = FixturePath(GetParam().name);
  std::vector<std::uint8_t> good;
  {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat info;
    ASSERT_EQ(fstat(fd, &info), 0);
    good.resize(static_cast<std::size_t>(info.st_size));
    ASSERT_EQ(pread(fd, good.data(), good.size(), 0), static_cast<ssize_t>(good.size()));
    close(fd);
  }
  char folder[] = "/tmp/zarbelle-adpcm-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string copy = std::string(folder) + "/copy.wav";
  std::srand(7);
  int opened = 0;
  for (int round = 0; round < 40; ++round) {
    std::vector<std::uint8_t> bytes = good;
    if (round < 30) {
      // Header bytes (fmt fields, the MS-ADPCM predictor table) or the first
      // bytes of a block (predictor index, delta, step index).
      for (int k = 0; k < 4; ++k) {
        const std::size_t at =
            round % 2 == 0 ? 20 + std::rand() % 60 : 90 + std::rand() % (bytes.size() - 90);
        bytes[at] = static_cast<std::uint8_t>(std::rand());
      }
    } else {
      bytes.resize(bytes.size() * (round - 29) / 11);
    }
    std::FILE* file = std::fopen(copy.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    SoundFile copied;
    if (!OpenSoundFile(copy.c_str(), &copied)) {
      EXPECT_TRUE(bytes.empty()) << round << ": only an empty file is refused unread";
      continue;
    }
    ASSERT_EQ(copied.size, static_cast<std::int64_t>(bytes.size()));
    SoundSource source;
    if (OpenSoundSource(copied, {SoundFormat::kWave, 0}, &source)) {
      ++opened;
      std::vector<float> piece(4096 * static_cast<std::size_t>(source.spec.channels));
      std::int64_t frames = 0;
      for (int got; (got = ReadSoundSource(&source, piece.data(), 4096)) > 0;) frames += got;
      if (source.totalFrames >= 0) {
        EXPECT_LE(frames, source.totalFrames) << round;
      }
      CloseSoundSource(&source);
    }
    CloseSoundFile(&copied);
  }
  std::remove(copy.c_str());
  rmdir(folder);
  EXPECT_GT(opened, 0) << "some damage leaves a sound to play";
}

INSTANTIATE_TEST_SUITE_P(Files, LongAdpcmTest,
                         testing::Values(LongCase{"long_msadpcm.wav", false},
                                         LongCase{"long_msadpcm_stereo.wav", false},
                                         LongCase{"long_imaadpcm.wav", true},
                                         LongCase{"long_imaadpcm_stereo.wav", true}),
                         [](const testing::TestParamInfo<LongCase>& param_info) {
                           std::string name = param_info.param.name;
                           return name.substr(0, name.find('.'));
                         });

// Short files: decoded as closely to the samples they were encoded from as
// the independent decoder does.
TEST(ShortAdpcmTest, DecodeIsAsCloseToTheSourceAsAnIndependentOne) {
  const std::vector<std::int16_t> source_samples = [] {
    SoundSource source;
    return ReadWhole(FixturePath("tone_pcm16.wav"), &source);
  }();
  for (const char* name : {"tone_msadpcm.wav", "tone_imaadpcm.wav"}) {
    SCOPED_TRACE(name);
    SDL_AudioSpec spec;
    Uint8* whole = nullptr;
    Uint32 whole_bytes = 0;
    ASSERT_NE(SDL_LoadWAV(FixturePath(name).c_str(), &spec, &whole, &whole_bytes), nullptr);
    SoundSource source;
    const std::vector<std::int16_t> got = ReadWhole(FixturePath(name), &source);
    ASSERT_GE(got.size(), source_samples.size());
    ASSERT_GE(whole_bytes / 2, source_samples.size());
    const double ours =
        SignalToDifference(source_samples.data(), got.data(), source_samples.size());
    const double theirs = SignalToDifference(
        source_samples.data(), reinterpret_cast<const std::int16_t*>(whole), source_samples.size());
    EXPECT_GT(ours, 40.0);
    EXPECT_GT(ours, theirs - 0.5);
    SDL_FreeWAV(whole);
  }
}

// ---- block layouts ---------------------------------------------------------

void PutLe(std::vector<std::uint8_t>* bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes->push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct LayoutCase {
  std::uint32_t tag;
  int channels;
  int blockAlign;
  bool plays;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << (c.tag == 2 ? "MS" : "IMA") << " " << c.channels << " channels, blocks of "
      << c.blockAlign;
}

// An ADPCM WAV of silent blocks at 8 kHz, seconds long; the data chunk is
// a hole in a sparse file.
std::string WriteAdpcm(const std::string& path, const LayoutCase& c, int seconds) {
  const int channels = c.channels > 0 ? c.channels : 1;
  int perBlock = 0;
  if (c.tag == 0x0002) perBlock = 2 + (c.blockAlign - 7 * channels) * 2 / channels;
  if (c.tag == 0x0011) perBlock = 1 + (c.blockAlign - 4 * channels) * 2 / channels;
  if (perBlock < 1) perBlock = 1;
  const std::uint32_t blocks = static_cast<std::uint32_t>(seconds * 8000 / perBlock + 1);
  const std::uint32_t data = blocks * static_cast<std::uint32_t>(c.blockAlign);
  std::vector<std::uint8_t> fmt;
  PutLe(&fmt, c.tag, 2);
  PutLe(&fmt, static_cast<std::uint32_t>(c.channels), 2);
  PutLe(&fmt, 8000, 4);
  PutLe(&fmt, static_cast<std::uint32_t>(c.blockAlign * 8000 / perBlock), 4);
  PutLe(&fmt, static_cast<std::uint32_t>(c.blockAlign), 2);
  PutLe(&fmt, 4, 2);
  if (c.tag == 0x0002) {
    static const int kCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                            {240, 0}, {460, -208}, {392, -232}};
    PutLe(&fmt, 32, 2);
    PutLe(&fmt, static_cast<std::uint32_t>(perBlock), 2);
    PutLe(&fmt, 7, 2);
    for (const auto& pair : kCoefficients) {
      PutLe(&fmt, static_cast<std::uint32_t>(pair[0]) & 0xFFFF, 2);
      PutLe(&fmt, static_cast<std::uint32_t>(pair[1]) & 0xFFFF, 2);
    }
  } else {
    PutLe(&fmt, 2, 2);
    PutLe(&fmt, static_cast<std::uint32_t>(perBlock), 2);
  }
  std::vector<std::uint8_t> bytes = {'R', 'I', 'F', 'F'};
  PutLe(&bytes, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + data), 4);
  bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(&bytes, static_cast<std::uint32_t>(fmt.size()), 4);
  bytes.insert(bytes.end(), fmt.begin(), fmt.end());
  bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
  PutLe(&bytes, data, 4);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  EXPECT_EQ(truncate(path.c_str(), static_cast<off_t>(bytes.size() + data)), 0);
  return path;
}

class AdpcmLayoutTest : public testing::TestWithParam<LayoutCase> {};

// A block layout the format allows plays, short or long; one it cannot be
// is refused rather than guessed at.
TEST_P(AdpcmLayoutTest, OnlyLayoutsThatCanBePlay) {
  const LayoutCase& c = GetParam();
  char folder[] = "/tmp/zarbelle-layout-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  for (int seconds : {2, 190}) {
    SCOPED_TRACE(seconds);
    const std::string path = WriteAdpcm(std::string(folder) + "/layout.wav", c, seconds);
    LoadedSound sound;
    EXPECT_EQ(LoadSoundFile(path.c_str(), 48000, &sound), c.plays);
    if (c.plays) {
      EXPECT_EQ(sound.stream != nullptr, seconds > 1);
    }
    FreeLoadedSound(&sound);
    std::remove(path.c_str());
  }
  rmdir(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AdpcmLayoutTest,
    testing::Values(LayoutCase{0x0002, 1, 256, true}, LayoutCase{0x0002, 2, 512, true},
                    LayoutCase{0x0002, 1, 6, false}, LayoutCase{0x0002, 3, 1024, false},
                    LayoutCase{0x0011, 1, 256, true}, LayoutCase{0x0011, 2, 512, true},
                    LayoutCase{0x0011, 2, 514, false}, LayoutCase{0x0011, 1, 3, false},
                    LayoutCase{0x0011, 0, 256, false}, LayoutCase{0x0002, 1, 0, false}),
    [](const testing::TestParamInfo<LayoutCase>& test) {
      const LayoutCase& c = test.param;
      return std::string(c.tag == 2 ? "ms_" : "ima_") + std::to_string(c.channels) + "_channels_" +
             std::to_string(c.blockAlign);
    });

}  // namespace

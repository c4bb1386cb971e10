// Long ADPCM WAV files, decoded a block at a time: the same samples as
// SDL's decode of the whole file, and streamed rather than held.
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/sound_decode.h"
#include "platform/sdl/sound_source.h"
#include "platform/sdl/sound_stream.h"

namespace {

std::string FixturePath(const std::string& name) {
  return std::string(ZARBELLE_FIXTURE_DIR) + "/" + name;
}

class LongAdpcmTest : public testing::TestWithParam<const char*> {};

TEST_P(LongAdpcmTest, BlocksGiveWhatSdlDecodesFromTheWholeFile) {
  const std::string path = FixturePath(GetParam());
  SDL_AudioSpec spec;
  Uint8* whole = nullptr;
  Uint32 whole_bytes = 0;
  ASSERT_NE(SDL_LoadWAV(path.c_str(), &spec, &whole, &whole_bytes), nullptr) << SDL_GetError();
  ASSERT_EQ(spec.format, AUDIO_S16SYS);
  const auto* expected = reinterpret_cast<const std::int16_t*>(whole);
  const std::size_t expected_samples = whole_bytes / 2;

  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct stat info;
  ASSERT_EQ(fstat(fd, &info), 0);
  SoundSource source;
  ASSERT_TRUE(OpenSoundSource(fd, info.st_size, SoundFormat::kWave, &source));
  EXPECT_TRUE(source.adpcm_blocks) << "over three minutes: not decoded whole";
  EXPECT_EQ(source.spec.channels, spec.channels);
  EXPECT_EQ(source.spec.rate, spec.freq);
  const int channels = source.spec.channels;
  std::vector<std::int16_t> got;
  std::vector<std::int16_t> piece(777 * channels);  // no multiple of a block
  for (int frames; (frames = ReadSoundSource(&source, piece.data(), 777)) > 0;) {
    got.insert(got.end(), piece.begin(), piece.begin() + frames * channels);
  }
  EXPECT_EQ(static_cast<std::int64_t>(got.size()), source.total_frames * channels);
  CloseSoundSource(&source);
  close(fd);

  // SDL ends at the length the file's fact chunk gives, inside the last
  // block; the blocks give that block whole.
  ASSERT_GE(got.size(), expected_samples);
  EXPECT_LT(got.size() - expected_samples, std::size_t{2048} * channels);
  std::size_t first_difference = expected_samples;
  for (std::size_t i = 0; i < expected_samples; ++i) {
    if (got[i] != expected[i]) {
      first_difference = i;
      break;
    }
  }
  EXPECT_EQ(first_difference, expected_samples)
      << "samples differ from frame " << first_difference / channels;
  SDL_FreeWAV(whole);
}

TEST_P(LongAdpcmTest, LoadsAsAStreamedSound) {
  LoadedSound sound;
  ASSERT_TRUE(LoadSoundFile(FixturePath(GetParam()).c_str(), 48000, &sound));
  EXPECT_NE(sound.stream, nullptr);
  EXPECT_EQ(sound.whole.frames, 0u);
  FreeLoadedSound(&sound);
}

// Damaged copies: bytes of the header and of block headers changed, and the
// file cut at several points. Each is refused or read to its end, within
// the length it claims (the sanitizer run checks every read).
TEST_P(LongAdpcmTest, DamagedCopiesAreReadToTheirEndOrRefused) {
  const std::string path = FixturePath(GetParam());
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
    int fd = open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    SoundSource source;
    if (OpenSoundSource(fd, static_cast<std::int64_t>(bytes.size()), SoundFormat::kWave, &source)) {
      ++opened;
      std::vector<std::int16_t> piece(4096 * source.spec.channels);
      std::int64_t frames = 0;
      for (int got; (got = ReadSoundSource(&source, piece.data(), 4096)) > 0;) frames += got;
      if (source.total_frames >= 0) {
        EXPECT_LE(frames, source.total_frames) << round;
      }
      CloseSoundSource(&source);
    }
    close(fd);
  }
  std::remove(copy.c_str());
  rmdir(folder);
  EXPECT_GT(opened, 0) << "some damage leaves a sound to play";
}

INSTANTIATE_TEST_SUITE_P(Files, LongAdpcmTest,
                         testing::Values("long_msadpcm.wav", "long_msadpcm_stereo.wav",
                                         "long_imaadpcm.wav", "long_imaadpcm_stereo.wav"),
                         [](const testing::TestParamInfo<const char*>& param_info) {
                           std::string name = param_info.param;
                           return name.substr(0, name.find('.'));
                         });

// A short ADPCM file still goes to SDL whole, as before; a long one whose
// block layout cannot be is refused rather than guessed at.
TEST(LongAdpcmLayoutTest, SamplesPerBlockFollowTheBlockSize) {
  struct Case {
    std::uint32_t tag;
    int channels;
    int block_align;
    int samples;
  };
  const Case cases[] = {
      {0x0002, 1, 256, 500}, {0x0002, 2, 512, 500}, {0x0002, 1, 6, 0},   {0x0002, 3, 1024, 0},
      {0x0011, 1, 256, 505}, {0x0011, 2, 512, 505}, {0x0011, 2, 514, 0}, {0x0011, 1, 3, 0},
      {0x0011, 0, 256, 0},   {0x0002, 1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdpcmSamplesPerBlock(c.tag, c.channels, c.block_align), c.samples)
        << c.tag << " " << c.channels << " " << c.block_align;
  }
}

}  // namespace

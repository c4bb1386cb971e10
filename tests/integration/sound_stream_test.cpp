// Long sounds, decoded while they play: the decode side driven step by step
// on the test's thread, then the whole layer heard, its mix paced by the
// test, and once through SDL's own audio thread.
#include "platform/sound/sound_stream.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/desktop/instance_lock.h"
#include "platform/platform.h"
#include "platform/sound/sound_decode.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_pipe.h"
#include "platform/sound/sound_source.h"
#include "sound_capture.h"
#include "sound_device_fixture.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBuffers = 3;
constexpr std::size_t kHeadFrames = 24000;  // kStreamHeadSeconds at 48 kHz
constexpr int kLongSeconds = 190;
constexpr int kToneSeconds = 3;

// A 1 kHz sine at -6 dBFS, a tenth of a radian off zero so that no sample
// is exactly zero: a run of zero frames in the output is a gap.
std::int16_t ToneSample(std::size_t frame) {
  return static_cast<std::int16_t>(
      std::lrint(16384.0 * std::sin(2.0 * M_PI * 1000.0 * frame / kRate + 0.1)));
}

// A 16-bit stereo WAV of frames frames at rate, every sample nonzero; with
// written, only that many frames follow the header (the file is short).
std::string WriteWave(const std::string& name, int rate, std::uint32_t frames,
                      std::uint32_t written = std::numeric_limits<std::uint32_t>::max()) {
  const std::string path = testing::TempDir() + name + "_" + std::to_string(getpid()) + ".wav";
  const std::uint32_t data = frames * 4;
  std::vector<std::uint8_t> bytes;
  auto le = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto text = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
  text("RIFF"), le(36 + data, 4), text("WAVE"), text("fmt "), le(16, 4);
  le(1, 2), le(2, 2), le(static_cast<std::uint32_t>(rate), 4);
  le(static_cast<std::uint32_t>(rate) * 4, 4), le(4, 2), le(16, 2);
  text("data"), le(data, 4);
  for (std::uint32_t f = 0; f < std::min(frames, written); ++f) {
    le(static_cast<std::uint16_t>(ToneSample(f)), 2);
    le(static_cast<std::uint16_t>(ToneSample(f)), 2);
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

// 190 s of 48 kHz stereo: the tone for its first three seconds, then
// silence, which the file holds as a hole (so it costs no disk).
std::string LongWavePath() {
  static const std::string path = [] {
    const std::uint32_t frames = kLongSeconds * kRate;
    std::string name = WriteWave("zarbelle_long", kRate, frames, kToneSeconds * kRate);
    EXPECT_EQ(truncate(name.c_str(), 44 + static_cast<off_t>(frames) * 4), 0);
    return name;
  }();
  return path;
}

struct LongFile {
  const char* name;  // a fixture, or "" for the generated WAV
};

void PrintTo(const LongFile& c, std::ostream* os) {
  *os << (c.name[0] != '\0' ? c.name : "long_tone.wav");
}

std::string PathOf(const LongFile& file) {
  return file.name[0] != '\0' ? FixturePath(file.name) : LongWavePath();
}

// What the content check finds in the file's start: enough of it (the
// fixtures are under a megabyte, and a WAV's data chunk may run past what
// is read).
SoundContent ContentOf(const SoundFile& file) {
  std::vector<std::uint8_t> first(std::min<std::size_t>(file.size, 1 << 20));
  EXPECT_EQ(ReadSoundFileAt(file, 0, first.data(), first.size()),
            static_cast<std::int64_t>(first.size()));
  SoundBytes bytes;
  bytes.data = first.data();
  bytes.size = first.size();
  return DetectSoundContent(bytes);
}

// The first frames of the file, decoded in one go by a pipe of its own.
std::vector<std::int16_t> DecodeStart(const std::string& path, int frames) {
  SoundFile file;
  EXPECT_TRUE(OpenSoundFile(path.c_str(), &file));
  const SoundContent content = ContentOf(file);
  SoundPipe pipe;
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
  EXPECT_TRUE(OpenSoundPipe(file, content, kRate, &pipe));
  out.resize(static_cast<std::size_t>(PullSoundFrames(&pipe, out.data(), frames)) * 2);
  CloseSoundPipe(&pipe);
  CloseSoundFile(&file);
  return out;
}

// Stands in for the decode thread and the mixer at once: services the
// voice and takes what its ring holds until frames are taken or it ends.
// Returns the frames taken.
std::vector<std::int16_t> Drain(StreamedSound* sound, StreamVoice* voice, std::uint32_t serial,
                                std::size_t frames, bool* ended = nullptr) {
  std::vector<std::int16_t> taken;
  taken.reserve(frames * 2);
  bool done = false;
  while (taken.size() < frames * 2 && !done) {
    ServiceStreamVoice(sound, voice);
    StreamSpan span = PeekStream(voice, serial, static_cast<int>(frames - taken.size() / 2));
    done = span.ended;
    taken.insert(taken.end(), span.samples, span.samples + span.frames * 2);
    ConsumeStream(voice, span, span.frames);
  }
  if (ended != nullptr) *ended = done;
  return taken;
}

class SoundStreamDecodeTest : public testing::TestWithParam<LongFile> {};

TEST_P(SoundStreamDecodeTest, HeadAndRingGiveTheFramesOfAWholeDecode) {
  const std::string path = PathOf(GetParam());
  LoadedSound sound;
  ASSERT_TRUE(LoadSoundFile(path.c_str(), kRate, &sound));
  ASSERT_NE(sound.stream, nullptr) << "over three minutes: streamed";
  EXPECT_EQ(sound.whole.frames, 0u);
  ASSERT_EQ(sound.stream->head.frames, kHeadFrames);
  ASSERT_TRUE(AddStreamVoices(sound.stream, 2));

  // Past the ring's length, so that it wraps at least once.
  constexpr int kCompared = 3 * kRate;
  std::vector<std::int16_t> whole = DecodeStart(path, kCompared);
  ASSERT_EQ(whole.size(), std::size_t{kCompared} * 2);
  std::vector<std::int16_t> heard(sound.stream->head.samples,
                                  sound.stream->head.samples + kHeadFrames * 2);
  StreamVoice* voice = &sound.stream->voices[1];
  RequestStreamStart(voice, 7, false);
  std::vector<std::int16_t> rest = Drain(sound.stream, voice, 7, kCompared - kHeadFrames);
  heard.insert(heard.end(), rest.begin(), rest.end());
  ASSERT_EQ(heard.size(), whole.size());
  auto differs = std::mismatch(heard.begin(), heard.end(), whole.begin());
  EXPECT_EQ(differs.first, heard.end())
      << "first difference at frame " << (differs.first - heard.begin()) / 2;
  FreeLoadedSound(&sound);
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundStreamDecodeTest,
                         testing::Values(LongFile{""}, LongFile{"long_vorbis.ogg"},
                                         LongFile{"long.mp3"}, LongFile{"long.opus"},
                                         LongFile{"long_msadpcm_stereo.wav"},
                                         LongFile{"long_imaadpcm.wav"}),
                         [](const testing::TestParamInfo<LongFile>& test) {
                           std::string name = test.param.name[0] ? test.param.name : "wave";
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// The length counted for a file that only estimates it, read without
// converting, is the number of frames a pipe over it gives, whatever the
// file's rate, channels or format; a count that is asked to stop gives none.
TEST(SoundFrameCountTest, CountsWhatAPipeGivesWithoutConverting) {
  for (const char* name : {"song.mp3", "tone_plain.mp3", "song_vorbis.ogg", "song_5_1.ogg",
                           "tone_pcm16_mono_44k.wav", "song.opus"}) {
    SCOPED_TRACE(name);
    const std::string path = FixturePath(name);
    const std::size_t given = DecodeStart(path, 60 * kRate).size() / 2;
    ASSERT_GT(given, 0u);
    SoundFile file;
    ASSERT_TRUE(OpenSoundFile(path.c_str(), &file));
    const SoundContent content = ContentOf(file);
    EXPECT_EQ(CountDeviceFrames(file, content, kRate, [] { return false; }),
              static_cast<std::int64_t>(given));
    EXPECT_EQ(CountDeviceFrames(file, content, kRate, [] { return true; }), -1);
    CloseSoundFile(&file);
  }
}

// ---- every format, played from its file -------------------------------------

// Three seconds in every format the board plays (see make_fixtures.sh): more
// than a second, so each plays from its file.
const char* const kSongs[] = {"song_pcm16.wav",   "song_pcm16_44k.wav", "song_float32.wav",
                              "song_msadpcm.wav", "song_imaadpcm.wav",  "song_vorbis.ogg",
                              "song.opus",        "song.mp3",           "song_5_1.ogg"};

std::string SongTestName(const testing::TestParamInfo<const char*>& test) {
  std::string name = test.param;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

// Every frame of the file, decoded in one go as a sound kept whole would be.
std::vector<std::int16_t> DecodeWhole(const std::string& path) {
  return DecodeStart(path, 60 * kRate);
}

// The head followed by what the voice's ring gives for start serial.
std::vector<std::int16_t> HeadThenRing(StreamedSound* sound, StreamVoice* voice,
                                       std::uint32_t serial, std::size_t frames,
                                       bool* ended = nullptr) {
  std::vector<std::int16_t> heard(sound->head.samples,
                                  sound->head.samples + sound->head.frames * 2);
  std::vector<std::int16_t> rest = Drain(sound, voice, serial, frames - sound->head.frames, ended);
  heard.insert(heard.end(), rest.begin(), rest.end());
  return heard;
}

std::size_t FirstDifference(const std::vector<std::int16_t>& a,
                            const std::vector<std::int16_t>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return i / 2;
  }
  return n / 2;
}

class SoundFromFileTest : public testing::TestWithParam<const char*> {};

TEST_P(SoundFromFileTest, PlayedOnceItGivesEveryFrameOfAWholeDecode) {
  const std::string path = FixturePath(GetParam());
  const std::vector<std::int16_t> whole = DecodeWhole(path);
  const std::size_t frames = whole.size() / 2;
  ASSERT_GT(frames, std::size_t{2} * kRate);
  LoadedSound sound;
  ASSERT_TRUE(LoadSoundFile(path.c_str(), kRate, &sound));
  ASSERT_NE(sound.stream, nullptr) << "over a second: played from its file";
  EXPECT_EQ(sound.whole.samples, nullptr);
  ASSERT_EQ(sound.stream->head.frames, kHeadFrames);
  EXPECT_EQ(LoadedSoundBytes(sound), kHeadFrames * 4) << "only the head is held";
  ASSERT_TRUE(AddStreamVoices(sound.stream, kBuffers));
  StreamVoice* voice = &sound.stream->voices[2];
  RequestStreamStart(voice, 4, false);
  bool ended = false;
  std::vector<std::int16_t> heard = HeadThenRing(sound.stream, voice, 4, frames + kRate, &ended);
  EXPECT_TRUE(ended);
  EXPECT_EQ(heard.size() / 2, frames) << "every frame once";
  EXPECT_EQ(FirstDifference(heard, whole), std::min(heard.size(), whole.size()) / 2)
      << "sample for sample";
  FreeLoadedSound(&sound);
}

// The end of the sound is followed by its first frame, sample for sample,
// pass after pass.
TEST_P(SoundFromFileTest, LoopedTheSeamIsSampleExact) {
  const std::string path = FixturePath(GetParam());
  const std::vector<std::int16_t> whole = DecodeWhole(path);
  const std::size_t frames = whole.size() / 2;
  LoadedSound sound;
  ASSERT_TRUE(LoadSoundFile(path.c_str(), kRate, &sound));
  ASSERT_NE(sound.stream, nullptr);
  ASSERT_TRUE(AddStreamVoices(sound.stream, 1));
  StreamVoice* voice = &sound.stream->voices[0];
  RequestStreamStart(voice, 9, true);
  const std::size_t wanted = 2 * frames + kRate;
  bool ended = false;
  std::vector<std::int16_t> heard = HeadThenRing(sound.stream, voice, 9, wanted, &ended);
  EXPECT_FALSE(ended);
  std::vector<std::int16_t> expected = whole;
  expected.insert(expected.end(), whole.begin(), whole.end());
  expected.insert(expected.end(), whole.begin(), whole.begin() + 2 * kRate);
  ASSERT_EQ(heard.size(), expected.size());
  EXPECT_EQ(FirstDifference(heard, expected), wanted)
      << "the seams at frames " << frames << " and " << 2 * frames;
  FreeLoadedSound(&sound);
}

// An MP3 behind a long ID3v2 tag, played from its file and looped: the
// load finds where its frames begin once, and every pass of every start
// decodes from there, the same frames as the untagged file, pass after
// pass.
TEST(SoundStreamTest, ATaggedMp3LoopsFromItsFirstFrameEveryPass) {
  const std::string untagged = FixturePath("song.mp3");
  const std::vector<std::int16_t> whole = DecodeWhole(untagged);
  const std::size_t frames = whole.size() / 2;
  ASSERT_GT(frames, std::size_t{2} * kRate);

  // An ID3v2.3 tag of one private frame, 100000 bytes of text.
  constexpr std::uint32_t kFrameBytes = 100000;
  constexpr std::uint32_t kTagBytes = 10 + kFrameBytes;
  std::vector<std::uint8_t> bytes = {'I', 'D', '3', 3, 0, 0};
  for (int shift : {21, 14, 7, 0})
    bytes.push_back(static_cast<std::uint8_t>(kTagBytes >> shift & 127));
  bytes.insert(bytes.end(), {'P', 'R', 'I', 'V'});
  for (int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<std::uint8_t>(kFrameBytes >> shift));
  bytes.insert(bytes.end(), {0, 0});
  for (std::uint32_t i = 0; i < kFrameBytes; ++i)
    bytes.push_back(static_cast<std::uint8_t>('a' + i % 26));
  std::FILE* in = std::fopen(untagged.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in))
    bytes.push_back(static_cast<std::uint8_t>(c));
  std::fclose(in);
  const std::string path =
      testing::TempDir() + "zarbelle_tagged_" + std::to_string(getpid()) + ".mp3";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);

  LoadedSound sound;
  ASSERT_TRUE(LoadSoundFile(path.c_str(), kRate, &sound));
  ASSERT_NE(sound.stream, nullptr);
  EXPECT_EQ(sound.stream->content.start, 10 + kTagBytes) << "its frames begin after the tag";
  ASSERT_TRUE(AddStreamVoices(sound.stream, 1));
  StreamVoice* voice = &sound.stream->voices[0];
  std::vector<std::int16_t> expected;
  for (int pass = 0; pass < 3; ++pass) expected.insert(expected.end(), whole.begin(), whole.end());
  for (std::uint32_t serial : {5u, 6u}) {
    RequestStreamStart(voice, serial, true);
    const std::vector<std::int16_t> heard = HeadThenRing(sound.stream, voice, serial, 3 * frames);
    ASSERT_EQ(heard.size(), expected.size());
    EXPECT_EQ(FirstDifference(heard, expected), 3 * frames) << "start " << serial;
  }
  FreeLoadedSound(&sound);
  std::remove(path.c_str());
}

// Two voices of one sound started apart, their rings filled by turns: each
// plays the whole sound from its own place in the file.
TEST_P(SoundFromFileTest, SeveralVoicesOfOneSoundEachPlayItWhole) {
  const std::string path = FixturePath(GetParam());
  const std::vector<std::int16_t> whole = DecodeWhole(path);
  std::vector<std::int16_t> after_head(whole.begin() + kHeadFrames * 2, whole.end());
  LoadedSound sound;
  ASSERT_TRUE(LoadSoundFile(path.c_str(), kRate, &sound));
  ASSERT_NE(sound.stream, nullptr);
  ASSERT_TRUE(AddStreamVoices(sound.stream, 2));
  StreamVoice* first = &sound.stream->voices[0];
  StreamVoice* second = &sound.stream->voices[1];
  RequestStreamStart(first, 21, false);
  std::vector<std::int16_t> heard_first = Drain(sound.stream, first, 21, 30000);
  RequestStreamStart(second, 22, false);
  std::vector<std::int16_t> heard_second;
  bool first_ended = false;
  bool second_ended = false;
  while (!first_ended || !second_ended) {
    std::vector<std::int16_t> a = Drain(sound.stream, first, 21, 7000, &first_ended);
    std::vector<std::int16_t> b = Drain(sound.stream, second, 22, 5000, &second_ended);
    heard_first.insert(heard_first.end(), a.begin(), a.end());
    heard_second.insert(heard_second.end(), b.begin(), b.end());
    if (a.empty() && b.empty() && !(first_ended && second_ended)) break;
  }
  EXPECT_TRUE(first_ended && second_ended);
  EXPECT_EQ(heard_first, after_head);
  EXPECT_EQ(heard_second, after_head);
  FreeLoadedSound(&sound);
}

// A file whose second half is gone still loads (its head decodes) and plays
// up to the break, then ends.
TEST_P(SoundFromFileTest, CutPastItsHeadItPlaysUpToTheBreakAndEnds) {
  const std::string path = FixturePath(GetParam());
  const std::vector<std::int16_t> whole = DecodeWhole(path);
  const std::size_t frames = whole.size() / 2;
  const std::string cut =
      testing::TempDir() + "zarbelle_cut_" + std::to_string(getpid()) + "_" + GetParam();
  {
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    std::vector<char> bytes(static_cast<std::size_t>(info.st_size));
    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), in), bytes.size());
    std::fclose(in);
    std::FILE* out = std::fopen(cut.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size() / 2, out);
    std::fclose(out);
  }
  LoadedSound sound;
  ASSERT_TRUE(LoadSoundFile(cut.c_str(), kRate, &sound)) << "the head is whole";
  ASSERT_NE(sound.stream, nullptr);
  ASSERT_TRUE(AddStreamVoices(sound.stream, 1));
  StreamVoice* voice = &sound.stream->voices[0];
  RequestStreamStart(voice, 2, false);
  bool ended = false;
  std::vector<std::int16_t> heard = HeadThenRing(sound.stream, voice, 2, frames + kRate, &ended);
  EXPECT_TRUE(ended) << "it ends at the break";
  // Half the bytes hold about half the time (less where the headers are
  // large, as Ogg's are): well past the head.
  EXPECT_GT(heard.size() / 2, frames * 28 / 100) << "and plays up to it";
  EXPECT_LT(heard.size() / 2, frames * 65 / 100);
  EXPECT_GE(FirstDifference(heard, whole), frames * 28 / 100) << "as the whole file would";
  FreeLoadedSound(&sound);
  std::remove(cut.c_str());
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundFromFileTest, testing::ValuesIn(kSongs), SongTestName);

TEST(SoundStreamTest, ShortFilesStayWholeAndTheContentCheckStillDecides) {
  for (const char* name : {"tone_vorbis.ogg", "tone.opus", "tone_id3.mp3", "sine_1k.wav"}) {
    SCOPED_TRACE(name);
    LoadedSound sound;
    ASSERT_TRUE(LoadSoundFile(FixturePath(name).c_str(), kRate, &sound));
    EXPECT_EQ(sound.stream, nullptr);
    EXPECT_GT(sound.whole.frames, 0u);
    FreeLoadedSound(&sound);
  }
  for (const char* name : {"tone.flac", "random.bin", "empty.wav", "folder.wav", "missing.wav"}) {
    SCOPED_TRACE(name);
    LoadedSound sound;
    EXPECT_FALSE(LoadSoundFile(FixturePath(name).c_str(), kRate, &sound));
    EXPECT_EQ(sound.stream, nullptr);
    EXPECT_EQ(sound.whole.samples, nullptr);
  }
}

// Up to a second a sound is kept whole; longer, it plays from its file with
// its head in memory, at the device's rate or converted to it.
TEST(SoundStreamTest, UpToASecondASoundIsKeptWholeAndLongerItPlaysFromItsFile) {
  const struct {
    int rate;
    double seconds;
    bool whole;
  } cases[] = {{48000, 0.4, true},  {48000, 0.9, true}, {48000, 1.1, false}, {44100, 0.9, true},
               {44100, 1.1, false}, {22050, 0.6, true}, {22050, 2.0, false}, {48000, 30.0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.seconds) + " s");
    const auto frames = static_cast<std::uint32_t>(c.seconds * c.rate);
    const std::string path = WriteWave("zarbelle_length", c.rate, frames);
    LoadedSound sound;
    ASSERT_TRUE(LoadSoundFile(path.c_str(), kRate, &sound));
    const std::size_t device_frames = (std::size_t{frames} * kRate + c.rate - 1) / c.rate;
    if (c.whole) {
      EXPECT_EQ(sound.stream, nullptr);
      EXPECT_EQ(sound.whole.frames, device_frames);
      EXPECT_EQ(LoadedSoundBytes(sound), device_frames * 4);
    } else {
      ASSERT_NE(sound.stream, nullptr);
      EXPECT_EQ(sound.whole.samples, nullptr);
      EXPECT_EQ(sound.stream->head.frames, kHeadFrames);
      EXPECT_EQ(LoadedSoundBytes(sound), kHeadFrames * 4);
    }
    FreeLoadedSound(&sound);
    std::remove(path.c_str());
  }
}

struct EndCase {
  bool loop;
};

class SoundStreamEndTest : public testing::TestWithParam<EndCase> {};

// Through all 190 s: a single play ends after the file's last frame, a loop
// goes on with its first.
TEST_P(SoundStreamEndTest, PlaysToTheEndThenStopsOrStartsOver) {
  const bool loop = GetParam().loop;
  LoadedSound sound;
  ASSERT_TRUE(LoadSoundFile(LongWavePath().c_str(), kRate, &sound));
  ASSERT_NE(sound.stream, nullptr);
  ASSERT_TRUE(AddStreamVoices(sound.stream, 1));
  StreamVoice* voice = &sound.stream->voices[0];
  RequestStreamStart(voice, 3, loop);

  const std::size_t file_frames = std::size_t{kLongSeconds} * kRate;
  const std::size_t after_head = file_frames - kHeadFrames;
  const std::size_t past = std::size_t{kRate};  // a second past the end
  bool ended = false;
  std::vector<std::int16_t> taken = Drain(sound.stream, voice, 3, after_head + past, &ended);
  if (!loop) {
    EXPECT_TRUE(ended);
    EXPECT_EQ(taken.size() / 2, after_head) << "every frame once";
  } else {
    EXPECT_FALSE(ended);
    ASSERT_EQ(taken.size() / 2, after_head + past);
    std::size_t wrong = 0;
    for (std::size_t f = 0; f < past; ++f) {
      const std::int16_t expected = ToneSample(f);
      wrong +=
          taken[(after_head + f) * 2] != expected || taken[(after_head + f) * 2 + 1] != expected;
    }
    EXPECT_EQ(wrong, 0u) << "the first second again";
  }
  // The frames just before the end are the silent tail, not the tone.
  ASSERT_GE(taken.size() / 2, after_head);
  EXPECT_EQ(taken[(after_head - 1) * 2], 0);
  FreeLoadedSound(&sound);
}

INSTANTIATE_TEST_SUITE_P(Plays, SoundStreamEndTest, testing::Values(EndCase{false}, EndCase{true}),
                         [](const testing::TestParamInfo<EndCase>& test) {
                           return test.param.loop ? std::string("loop") : std::string("once");
                         });

TEST(SoundStreamTest, ANewStartBeginsAgainAfterTheHeadAndAStopEmptiesTheRing) {
  LoadedSound sound;
  ASSERT_TRUE(LoadSoundFile(LongWavePath().c_str(), kRate, &sound));
  ASSERT_NE(sound.stream, nullptr);
  ASSERT_TRUE(AddStreamVoices(sound.stream, 1));
  StreamVoice* voice = &sound.stream->voices[0];
  RequestStreamStart(voice, 1, false);
  std::vector<std::int16_t> first = Drain(sound.stream, voice, 1, 30000);
  ASSERT_EQ(first.size(), 60000u);

  RequestStreamStart(voice, 2, false);
  ServiceStreamVoice(sound.stream, voice);
  EXPECT_EQ(PeekStream(voice, 1, 100).frames, 0) << "nothing left for the old start";
  std::vector<std::int16_t> second = Drain(sound.stream, voice, 2, 30000);
  EXPECT_EQ(second, first) << "the same frames from the head's end on";
  EXPECT_EQ(second[0], ToneSample(kHeadFrames));

  RequestStreamStop(voice);
  ServiceStreamVoice(sound.stream, voice);
  StreamSpan span = PeekStream(voice, 2, 100);
  EXPECT_EQ(span.frames, 0);
  EXPECT_FALSE(voice->pipe.open) << "its decoder is closed";
  FreeLoadedSound(&sound);
}

// A restart of a playing voice while the mixer is in the middle of a block
// of the old start: the decode thread begins the new start between the
// mixer's peek and its take. Whether the take comes before the new start
// is begun, after it, or after the new start's first frames are decoded,
// the new start plays every frame past its head, from the first.
struct LateTakeCase {
  const char* name;
  int servicesBeforeTake;  // decode steps of the new start before the late take
};

void PrintTo(const LateTakeCase& c, std::ostream* os) {
  *os << c.name;
}

class SoundStreamLateTakeTest : public testing::TestWithParam<LateTakeCase> {};

TEST_P(SoundStreamLateTakeTest, ARestartLosesNoFrameToAMixOfTheOldStart) {
  LoadedSound sound;
  ASSERT_TRUE(LoadSoundFile(LongWavePath().c_str(), kRate, &sound));
  ASSERT_NE(sound.stream, nullptr);
  ASSERT_TRUE(AddStreamVoices(sound.stream, 1));
  StreamVoice* voice = &sound.stream->voices[0];
  RequestStreamStart(voice, 1, false);
  ASSERT_EQ(Drain(sound.stream, voice, 1, 30000).size(), 60000u);
  ServiceStreamVoice(sound.stream, voice);
  const StreamSpan inFlight = PeekStream(voice, 1, 256);
  ASSERT_EQ(inFlight.frames, 256) << "the old start has frames ready";

  RequestStreamStart(voice, 2, false);
  for (int i = 0; i < GetParam().servicesBeforeTake; ++i) ServiceStreamVoice(sound.stream, voice);
  ConsumeStream(voice, inFlight, inFlight.frames);  // the old start's mix ends
  std::vector<std::int16_t> second = Drain(sound.stream, voice, 2, 30000);
  ASSERT_EQ(second.size(), 60000u);
  std::size_t wrong = 0;
  for (std::size_t f = 0; f < 30000; ++f) {
    const std::int16_t expected = ToneSample(kHeadFrames + f);
    wrong += second[f * 2] != expected || second[f * 2 + 1] != expected;
  }
  EXPECT_EQ(wrong, 0u) << "the frames from the head's end on, none skipped";
  FreeLoadedSound(&sound);
}

INSTANTIATE_TEST_SUITE_P(Restarts, SoundStreamLateTakeTest,
                         testing::Values(LateTakeCase{"TakeBeforeTheNewStartBegins", 0},
                                         LateTakeCase{"TakeAfterItBegins", 1},
                                         LateTakeCase{"TakeAfterItsFirstChunk", 2}),
                         [](const testing::TestParamInfo<LateTakeCase>& test) {
                           return std::string(test.param.name);
                         });

// The decoder reads the descriptor the sound keeps, not the path: a file
// renamed or deleted while loaded still plays to its end.
TEST(SoundStreamTest, AFileGoneFromItsPathStillPlays) {
  for (bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "deleted" : "renamed");
    const std::string path = testing::TempDir() + "zarbelle_gone_" + std::to_string(getpid());
    const std::string moved = path + "_moved";
    // Another name for the same (sparse) file, so nothing is copied.
    ASSERT_EQ(link(LongWavePath().c_str(), path.c_str()), 0);
    LoadedSound sound;
    ASSERT_TRUE(LoadSoundFile(path.c_str(), kRate, &sound));
    ASSERT_NE(sound.stream, nullptr);
    ASSERT_TRUE(AddStreamVoices(sound.stream, 1));
    if (deleted) {
      ASSERT_EQ(unlink(path.c_str()), 0);
    } else {
      ASSERT_EQ(rename(path.c_str(), moved.c_str()), 0);
    }
    StreamVoice* voice = &sound.stream->voices[0];
    RequestStreamStart(voice, 5, false);
    const std::size_t wanted = std::size_t{kToneSeconds} * kRate - kHeadFrames;
    std::vector<std::int16_t> rest = Drain(sound.stream, voice, 5, wanted);
    ASSERT_EQ(rest.size(), wanted * 2);
    std::size_t wrong = 0;
    for (std::size_t f = 0; f < wanted; ++f) wrong += rest[2 * f] != ToneSample(kHeadFrames + f);
    EXPECT_EQ(wrong, 0u) << "the tone after the head, as the file held it";
    FreeLoadedSound(&sound);
    std::remove(moved.c_str());
  }
}

// ---- the whole layer, heard ------------------------------------------------

using SoundStreamDeviceTest = SoundDeviceTest;

// The output without its silent frames: the leading and trailing silence,
// and any gap where the decode thread fell behind.
std::vector<std::int16_t> WithoutSilence(const std::vector<std::int16_t>& out) {
  std::vector<std::int16_t> kept;
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
    if (out[i] != 0 || out[i + 1] != 0) kept.insert(kept.end(), {out[i], out[i + 1]});
  }
  return kept;
}

struct LevelCase {
  int level;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
  *os << "level " << c.level;
}

class SoundStreamLevelTest : public SoundStreamDeviceTest,
                             public testing::WithParamInterface<LevelCase> {};

TEST_P(SoundStreamLevelTest, LongSoundPlaysItsFramesInOrderAtItsLevel) {
  const int level = GetParam().level;
  int sound = LoadSound(LongWavePath().c_str(), kBuffers);
  ASSERT_GE(sound, 0);
  EXPECT_EQ(GetSoundState(sound), 0);
  ASSERT_EQ(SetSoundVolume(level, sound), 0);
  ASSERT_EQ(StartSound(sound, kPlayOnce, 1), 0);
  EXPECT_EQ(GetSoundState(sound), 1);
  // Past the three seconds of tone, well short of the end.
  ASSERT_TRUE(WaitForFrames(std::size_t{kToneSeconds + 1} * kRate));
  EXPECT_EQ(GetSoundState(sound), 1);
  ASSERT_EQ(StopSound(sound), 0);
  EXPECT_EQ(GetSoundState(sound), 0);

  std::vector<std::int16_t> heard = WithoutSilence(EndSession());
  const std::size_t tone_frames = std::size_t{kToneSeconds} * kRate;
  if (level == 0) {
    EXPECT_TRUE(heard.empty()) << "level 0 is silent";
    return;
  }
  ASSERT_EQ(heard.size(), tone_frames * 2) << "the tone, whole, and nothing else";
  if (level == 255) {
    std::size_t wrong = 0;
    for (std::size_t f = 0; f < tone_frames; ++f) wrong += heard[2 * f] != ToneSample(f);
    EXPECT_EQ(wrong, 0u) << "sample for sample";
    return;
  }
  std::vector<std::int16_t> tone(tone_frames * 2);
  for (std::size_t f = 0; f < tone_frames; ++f) tone[2 * f] = tone[2 * f + 1] = ToneSample(f);
  EXPECT_NEAR(DecibelsBetween(Rms(heard.data(), heard.data() + heard.size()),
                              Rms(tone.data(), tone.data() + tone.size())),
              50.0 * std::log10(level / 255.0), 0.1);
}

INSTANTIATE_TEST_SUITE_P(Levels, SoundStreamLevelTest,
                         testing::Values(LevelCase{255}, LevelCase{127}, LevelCase{0}),
                         [](const testing::TestParamInfo<LevelCase>& test) {
                           return "level" + std::to_string(test.param.level);
                         });

class SoundFromFileDeviceTest : public SoundStreamDeviceTest,
                                public testing::WithParamInterface<const char*> {};

// Through the whole layer: played once, then looped for two passes, each
// sound is heard as its whole decode (silent frames aside: the leading and
// trailing silence, and a fixture's own silent frames).
TEST_P(SoundFromFileDeviceTest, HeardAsAWholeDecodeOnceAndLooped) {
  const std::string path = FixturePath(GetParam());
  const std::vector<std::int16_t> whole = DecodeWhole(path);
  const std::size_t frames = whole.size() / 2;
  int sound = LoadSound(path.c_str(), kBuffers);
  ASSERT_GE(sound, 0);
  ASSERT_EQ(StartSound(sound, kPlayOnce, 1), 0);
  EXPECT_TRUE(WaitFor([&] { return GetSoundState(sound) == 0; }));
  ASSERT_EQ(StartSound(sound, kPlayLoop, 1), 0);
  ASSERT_TRUE(WaitForFrames(4 * frames));
  EXPECT_EQ(GetSoundState(sound), 1) << "a loop goes on";
  ASSERT_EQ(StopSound(sound), 0);

  const std::vector<std::int16_t> heard = WithoutSilence(EndSession());
  const std::vector<std::int16_t> pass = WithoutSilence(whole);
  const std::size_t once = pass.size();
  std::vector<std::int16_t> expected;
  for (int n = 0; n < 3; ++n) expected.insert(expected.end(), pass.begin(), pass.end());
  ASSERT_GE(heard.size(), expected.size());
  EXPECT_EQ(FirstDifference(heard, expected), expected.size() / 2)
      << "once, then looped; " << once / 2 << " frames a pass";
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundFromFileDeviceTest, testing::ValuesIn(kSongs), SongTestName);

using SoundStreamSdlTest = SdlSoundDeviceTest;

// Through SDL's own audio thread, at whatever pace the disk driver and the
// decode thread keep: a ring that runs dry adds silence but never drops or
// reorders a frame, so each sound, once it has ended, was heard whole.
TEST_F(SoundStreamSdlTest, ThroughTheDeviceThreadEachSoundIsHeardWhole) {
  std::vector<std::int16_t> expected;
  for (const char* name : {"song_vorbis.ogg", "song_msadpcm.wav", "sine_1k.wav"}) {
    SCOPED_TRACE(name);
    const std::vector<std::int16_t> whole = WithoutSilence(DecodeWhole(FixturePath(name)));
    ASSERT_FALSE(whole.empty());
    expected.insert(expected.end(), whole.begin(), whole.end());
    int sound = LoadSound(FixturePath(name).c_str(), kBuffers);
    ASSERT_GE(sound, 0);
    ASSERT_EQ(StartSound(sound, kPlayOnce, 1), 0);
    ASSERT_TRUE(WaitFor([&] { return GetSoundState(sound) == 0; })) << "it ends";
  }
  ASSERT_TRUE(WaitForFrames(4800));
  const std::vector<std::int16_t> heard = WithoutSilence(EndSession());
  ASSERT_EQ(heard.size(), expected.size());
  EXPECT_EQ(FirstDifference(heard, expected), expected.size() / 2) << "sample for sample";
}

TEST_F(SoundStreamDeviceTest, SeveralLongSoundsPlayAtOnceWhileOthersStartAndStop) {
  std::vector<int> long_sounds;
  for (const char* name : {"long_vorbis.ogg", "long.mp3", "long.opus"}) {
    long_sounds.push_back(LoadSound(FixturePath(name).c_str(), kBuffers));
    ASSERT_GE(long_sounds.back(), 0) << name;
  }
  long_sounds.push_back(LoadSound(LongWavePath().c_str(), kBuffers));
  ASSERT_GE(long_sounds.back(), 0);
  int shortSound = LoadSound(FixturePath("tone_pcm16.wav").c_str(), kBuffers);
  ASSERT_GE(shortSound, 0);

  for (int sound : long_sounds) ASSERT_EQ(StartSound(sound, kPlayLoop, 1), 0);
  for (int round = 0; round < 5; ++round) {
    ASSERT_EQ(StartSound(shortSound, kPlayOnce, 1), 0);
    ASSERT_TRUE(WaitForFrames(9600));
    ASSERT_EQ(StopSound(shortSound), 0);
    for (int sound : long_sounds) EXPECT_EQ(GetSoundState(sound), 1) << "round " << round;
  }
  for (int sound : long_sounds) {
    ASSERT_EQ(StopSound(sound), 0);
    EXPECT_EQ(GetSoundState(sound), 0);
  }
  ASSERT_TRUE(WaitForFrames(4800));

  std::vector<std::int16_t> out = EndSession();
  SampleSpan heard = FindLoudSpan(out, 1000);
  ASSERT_GT(heard.end, 0u);
  EXPECT_GE((heard.end - heard.begin) / 2, 5u * 9600) << "heard all along";
  EXPECT_GE((out.size() - FindLoudSpan(out, 0).end) / 2, 2400u) << "silent after the stops";
}

TEST_F(SoundStreamDeviceTest, DeletingAPlayingLongSoundSilencesItAndEndsItsHandle) {
  int sound = LoadSound(LongWavePath().c_str(), kBuffers);
  ASSERT_GE(sound, 0);
  ASSERT_EQ(StartSound(sound, kPlayLoop, 1), 0);
  ASSERT_EQ(StartSound(sound, kPlayLoop, 1), 0);
  ASSERT_TRUE(WaitForFrames(kHeadFrames * 2));
  EXPECT_EQ(DeleteSound(sound), 0);
  EXPECT_EQ(GetSoundState(sound), -1);
  EXPECT_EQ(StartSound(sound, kPlayOnce, 1), -1);
  ASSERT_TRUE(WaitForFrames(9600));

  std::vector<std::int16_t> out = EndSession();
  SampleSpan heard = FindLoudSpan(out, 0);
  ASSERT_GT(heard.end, 0u);
  EXPECT_GE((out.size() - heard.end) / 2, 4800u) << "silent after the delete";
}

// ---- loading ahead -----------------------------------------------------------

TEST_F(SoundStreamDeviceTest, PrefetchedSoundsLoadAsTheyWouldOneByOne) {
  const std::vector<std::string> names = {
      "tone_vorbis.ogg", "random.bin",  "tone.opus",       "tone_id3.mp3", "missing.wav",
      "tone_vorbis.ogg", "sine_1k.wav", "long_vorbis.ogg", "tone.flac",    "tone_msadpcm.wav"};
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(FixturePath(name.c_str()));
  std::vector<int> alone;
  for (const std::string& path : paths) {
    int sound = LoadSound(path.c_str(), kBuffers);
    alone.push_back(sound >= 0 ? 1 : -1);
    DeleteSound(sound);
  }
  std::vector<const char*> list;
  for (const std::string& path : paths) list.push_back(path.c_str());
  ASSERT_EQ(PrefetchSounds(list.data(), static_cast<int>(list.size())), 0);
  std::vector<int> ahead;
  int sine = -1;
  for (const std::string& path : paths) {
    int sound = LoadSound(path.c_str(), kBuffers);
    ahead.push_back(sound >= 0 ? 1 : -1);
    if (path == FixturePath("sine_1k.wav")) sine = sound;
  }
  EXPECT_EQ(ahead, alone);

  // A prefetched sound plays its samples unchanged.
  std::vector<std::int16_t> in = ReadWavSamples(FixturePath("sine_1k.wav"));
  ASSERT_GE(sine, 0);
  ASSERT_EQ(StartSound(sine, kPlayOnce, 1), 0);
  EXPECT_TRUE(WaitFor([&] { return GetSoundState(sine) == 0; }));
  std::vector<std::int16_t> out = WithoutSilence(EndSession());
  std::vector<std::int16_t> in_heard = WithoutSilence(in);
  EXPECT_EQ(out, in_heard);
}

TEST_F(SoundStreamDeviceTest, PrefetchKeepsPathsToTheDirectoryOfTheRequest) {
  char* saved = getcwd(nullptr, 0);
  ASSERT_NE(saved, nullptr);
  std::string folder = ZARBELLE_FIXTURE_DIR;
  std::string parent = folder.substr(0, folder.rfind('/'));
  ASSERT_EQ(chdir(folder.c_str()), 0);
  const char* list[] = {"bell"};
  ASSERT_EQ(PrefetchSounds(list, 1), 0);
  // From the parent, "bell" names no file: the prefetched one is not used.
  ASSERT_EQ(chdir(parent.c_str()), 0);
  EXPECT_EQ(LoadSound("bell", kBuffers), -1);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  EXPECT_GE(LoadSound("bell", kBuffers), 0);
  ASSERT_EQ(chdir(saved), 0);
  std::free(saved);
}

// Asked for before the kit starts, decoding ahead opens the device itself,
// but only in the copy that holds the one-copy lock, and a device that does
// not open leaves the lock as it was.
TEST(SoundPrefetchBeforeKitTest, TakesTheOneCopyLockAndOpensTheDevice) {
  char runtime[] = "/tmp/zarbelle-prefetch-XXXXXX";
  ASSERT_NE(mkdtemp(runtime), nullptr);
  const std::string saved_runtime = getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "";
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  const std::string lock_path = std::string(runtime) + "/zarbelle.lock";
  const std::string bell = FixturePath("sine_1k.wav");
  const char* list[] = {bell.c_str()};
  // Whether another open file description of the lock file can take it.
  auto lock_is_free = [&] {
    int fd = open(lock_path.c_str(), O_RDWR | O_CREAT, 0600);
    const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) close(fd);
    return free;
  };

  int other_copy = open(lock_path.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(other_copy, 0);
  ASSERT_EQ(flock(other_copy, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(PrefetchSounds(list, 1), -1) << "another copy runs";
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "no device opened for it";
  close(other_copy);

  const AudioEnvironment saved = SaveAudioEnvironment();
  setenv("SDL_AUDIODRIVER", "zarbelle_no_such_driver", 1);
  EXPECT_EQ(PrefetchSounds(list, 1), 0) << "no sound device: the sounds decode all the same";
  EXPECT_FALSE(lock_is_free()) << "held for the kit that follows";
  EXPECT_GE(LoadSound(bell.c_str(), kBuffers), 0);
  CloseSoundDevice();
  ReleaseInstanceLock();
  EXPECT_TRUE(lock_is_free());

  const std::string capture = BeginCapture();
  EXPECT_EQ(PrefetchSounds(list, 1), 0);
  EXPECT_FALSE(lock_is_free()) << "held for the kit that follows";
  EXPECT_GE(LoadSound(bell.c_str(), kBuffers), 0);
  CloseSoundDevice();
  ReleaseInstanceLock();
  EXPECT_TRUE(lock_is_free());
  std::remove(capture.c_str());
  RestoreAudioEnvironment(saved);
  std::remove(lock_path.c_str());
  rmdir(runtime);
  setenv("XDG_RUNTIME_DIR", saved_runtime.c_str(), 1);
}

}  // namespace

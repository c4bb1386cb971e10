// Sound files changed under the board while they are loaded: cut to nothing
// or to half by another program (a sync tool, a copy written over them in
// place), before a start or while a loop plays; and a file that claims
// gigabytes of nothing. The process lives on, a voice ends or plays what is
// left, and the decode side never spins on a file that gives nothing.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sound/sound_decode.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kRate = 48000;
constexpr int kBuffers = 3;
// A generous bound for a condition the disk driver reaches in well under a
// second; only a voice that never ends runs into it.
constexpr Uint64 kEndWaitMs = 30000;

std::string Fixture(const std::string& name) {
  return std::string(ZARBELLE_FIXTURE_DIR) + "/" + name;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Cut in place, as `cp` or a sync tool rewriting the file does first: the
// board's open handle sees the shorter file.
void CutTo(const std::string& path, off_t size) {
  ASSERT_EQ(truncate(path.c_str(), size), 0) << path;
}

// Where each of the three-second fixtures is cut: to nothing, to its
// header alone, or to half of its bytes.
enum class Cut { kToNothing, kToHeader, kToHalf };

off_t CutSize(Cut cut, off_t size) {
  switch (cut) {
    case Cut::kToNothing:
      return 0;
    case Cut::kToHeader:
      return 44;  // a RIFF WAVE's header without a sample
    case Cut::kToHalf:
      return size / 2;
  }
  return size;
}

const char* CutName(Cut cut) {
  switch (cut) {
    case Cut::kToNothing:
      return "to 0 bytes";
    case Cut::kToHeader:
      return "to its header";
    case Cut::kToHalf:
      return "to half";
  }
  return "";
}

class ChangedSoundFiles : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zarbelle-changed-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }

  void TearDown() override {
    if (!HasFailure()) {
      const std::string command = "rm -rf '" + folder_ + "'";
      EXPECT_EQ(std::system(command.c_str()), 0);
    } else {
      std::printf("the files are kept in %s\n", folder_.c_str());
    }
  }

  std::string CopyOf(const char* fixture, const std::string& as) {
    const std::string path = folder_ + "/" + as;
    WriteBytes(path, ReadBytes(Fixture(fixture)));
    return path;
  }

  std::string folder_;
};

// ---- the decode side, driven step by step ------------------------------------

// Stands in for the decode thread and the mixer at once, for at most steps
// steps: each step services the voice and takes all its ring holds. Counts
// the frames taken and the longest run of steps that were busy yet gave
// no frame (a decoder spun on).
struct Driven {
  std::uint64_t frames = 0;
  int steps = 0;
  int longestIdleRun = 0;
  bool ended = false;
};

Driven Drive(StreamedSound* sound, StreamVoice* voice, std::uint32_t serial, int steps,
             std::uint64_t stopAfterFrames = ~std::uint64_t{0}) {
  Driven driven;
  int idleRun = 0;
  while (driven.steps < steps && !driven.ended && driven.frames < stopAfterFrames) {
    ++driven.steps;
    const bool busy = ServiceStreamVoice(sound, voice);
    std::uint64_t taken = 0;
    for (;;) {
      const StreamSpan span = PeekStream(voice, serial, 1 << 16);
      driven.ended = span.ended;
      if (span.frames == 0) break;
      ConsumeStream(voice, span, span.frames);
      taken += static_cast<std::uint64_t>(span.frames);
    }
    driven.frames += taken;
    idleRun = busy && taken == 0 ? idleRun + 1 : 0;
    if (idleRun > driven.longestIdleRun) driven.longestIdleRun = idleRun;
  }
  return driven;
}

struct StreamCase {
  const char* fixture;
  Cut cut;
  bool loop;
  bool whilePlaying;  // cut after a second of playing, or before the start
  bool mayPlayOn;     // a loop of what is left is fine
};

// Steps enough for a three-second sound to loop a dozen times: 4096 frames
// a step at 48 kHz.
constexpr int kSteps = 12 * 3 * kRate / kStreamChunkFrames;
// A new start or a loop's turn takes a step of its own before frames follow.
constexpr int kMostIdleSteps = 2;

TEST_F(ChangedSoundFiles, AStreamCutWhileLoadedEndsOrPlaysWhatIsLeftAndIsNotSpunOn) {
  const StreamCase cases[] = {
      {"song.mp3", Cut::kToNothing, false, false, false},
      {"song.mp3", Cut::kToNothing, true, false, false},
      {"song.mp3", Cut::kToNothing, true, true, false},
      {"song.mp3", Cut::kToHalf, false, false, false},
      {"song.mp3", Cut::kToHalf, true, false, true},
      {"song.mp3", Cut::kToHalf, true, true, true},
      {"song_pcm16.wav", Cut::kToHeader, true, false, false},
      {"song_pcm16.wav", Cut::kToHeader, true, true, false},
      {"song_pcm16.wav", Cut::kToNothing, true, true, false},
      {"song_vorbis.ogg", Cut::kToHalf, true, false, true},
      {"song_vorbis.ogg", Cut::kToHalf, true, true, true},
      {"song.opus", Cut::kToHalf, true, true, true},
      {"song_vorbis.ogg", Cut::kToNothing, true, true, false},
  };
  for (const StreamCase& c : cases) {
    const std::string what = std::string(c.fixture) + " cut " + CutName(c.cut) +
                             (c.whilePlaying ? " while it plays" : " before it starts") +
                             (c.loop ? ", looped" : ", once");
    SCOPED_TRACE(what);
    const std::string path = CopyOf(c.fixture, "stream_" + std::string(c.fixture));
    const off_t size = static_cast<off_t>(ReadBytes(path).size());
    LoadedSound sound;
    ASSERT_TRUE(LoadSoundFile(path.c_str(), kRate, &sound));
    ASSERT_NE(sound.stream, nullptr) << "three seconds play from their file";
    ASSERT_TRUE(AddStreamVoices(sound.stream, 1));
    StreamVoice* voice = &sound.stream->voices[0];

    RequestStreamStart(voice, 1, c.loop);
    if (c.whilePlaying) {
      const Driven before = Drive(sound.stream, voice, 1, kSteps, kRate);
      EXPECT_GE(before.frames, static_cast<std::uint64_t>(kRate)) << "it played before the cut";
    }
    CutTo(path, CutSize(c.cut, size));
    const Driven after = Drive(sound.stream, voice, 1, kSteps);
    std::printf("[cut] %s: %s after %d steps, %llu frames\n", what.c_str(),
                after.ended ? "ended" : "plays on", after.steps,
                static_cast<unsigned long long>(after.frames));
    EXPECT_LE(after.longestIdleRun, kMostIdleSteps) << "steps that decoded nothing";
    if (!c.loop || !c.mayPlayOn) {
      EXPECT_TRUE(after.ended) << "still not ended after " << after.steps << " steps";
    } else {
      // What is left plays on, turn after turn, or, where the decoder
      // cannot read what is left, the voice ends.
      EXPECT_TRUE(after.ended || after.frames > 3 * static_cast<std::uint64_t>(kRate))
          << after.frames << " frames in " << after.steps << " steps";
    }
    // The next start of the same sound, on the file as it is now.
    RequestStreamStart(voice, 2, c.loop);
    const Driven again = Drive(sound.stream, voice, 2, kSteps);
    EXPECT_LE(again.longestIdleRun, kMostIdleSteps) << "a new start: steps that decoded nothing";
    EXPECT_TRUE(again.ended || (c.loop && c.mayPlayOn)) << "a new start did not end";
    RequestStreamStop(voice);
    ServiceStreamVoice(sound.stream, voice);
    FreeLoadedSound(&sound);
  }
}

// ---- the whole sound layer, on SDL's disk driver -----------------------------

class ChangedSoundsPlayed : public ChangedSoundFiles {
 protected:
  void SetUp() override {
    ChangedSoundFiles::SetUp();
    SDL_Init(0);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    // The mixer's output, as fast as it runs: how far it has played.
    output_ = folder_ + "/output.raw";
    setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
    ASSERT_TRUE(OpenSoundDevice());
  }

  void TearDown() override {
    CloseSoundDevice();
    ChangedSoundFiles::TearDown();
  }

  std::int64_t OutputBytes() const {
    struct stat info;
    return stat(output_.c_str(), &info) == 0 ? info.st_size : 0;
  }

  // Until the mixer has written seconds more of output than now: a voice
  // started before has then played past the head it holds in memory, and
  // its decoder reads the file.
  bool WaitForOutput(double seconds) const {
    const std::int64_t until = OutputBytes() + static_cast<std::int64_t>(seconds * kRate * 4);
    const Uint64 deadline = SDL_GetTicks64() + kEndWaitMs;
    while (OutputBytes() < until) {
      if (SDL_GetTicks64() > deadline) return false;
      SDL_Delay(1);
    }
    return true;
  }

  std::string output_;
};

bool WaitUntilStopped(int sound) {
  const Uint64 deadline = SDL_GetTicks64() + kEndWaitMs;
  while (GetSoundState(sound) == 1) {
    if (SDL_GetTicks64() > deadline) return false;
    SDL_Delay(1);
  }
  return GetSoundState(sound) == 0;
}

// A streamed MP3 cut while loaded and idle, then started once and looped;
// and one cut while its loop plays. The start plays the head it holds and
// then what is left; cut to nothing, every start ends by itself.
TEST_F(ChangedSoundsPlayed, AStreamedMp3CutWhileLoadedPlaysOnlyWhatIsLeft) {
  for (const Cut cut : {Cut::kToNothing, Cut::kToHalf}) {
    SCOPED_TRACE(CutName(cut));
    const std::string idle = CopyOf("song.mp3", std::string("idle_") + CutName(cut) + ".mp3");
    const std::string looping = CopyOf("song.mp3", std::string("loop_") + CutName(cut) + ".mp3");
    const off_t size = static_cast<off_t>(ReadBytes(idle).size());
    const int idleSound = LoadSound(idle.c_str(), kBuffers);
    const int loopSound = LoadSound(looping.c_str(), kBuffers);
    ASSERT_GE(idleSound, 0);
    ASSERT_GE(loopSound, 0);

    CutTo(idle, CutSize(cut, size));
    EXPECT_EQ(StartSound(idleSound, kPlayOnce, 1), 0);
    EXPECT_TRUE(WaitUntilStopped(idleSound)) << "played once, it ends";
    EXPECT_EQ(StartSound(idleSound, kPlayLoop, 1), 0);
    if (cut == Cut::kToNothing) {
      EXPECT_TRUE(WaitUntilStopped(idleSound)) << "nothing to loop: it ends";
    }
    EXPECT_EQ(StopSound(idleSound), 0);
    EXPECT_EQ(GetSoundState(idleSound), 0);

    EXPECT_EQ(StartSound(loopSound, kPlayLoop, 1), 0);
    CutTo(looping, CutSize(cut, size));
    if (cut == Cut::kToNothing) {
      EXPECT_TRUE(WaitUntilStopped(loopSound)) << "its loop comes round to nothing: it ends";
    }
    EXPECT_EQ(StopSound(loopSound), 0);
    // Started again on what is left of it.
    EXPECT_EQ(StartSound(loopSound, kPlayOnce, 1), 0);
    EXPECT_TRUE(WaitUntilStopped(loopSound));

    EXPECT_EQ(DeleteSound(idleSound), 0);
    EXPECT_EQ(DeleteSound(loopSound), 0);
  }
}

// A looping WAV cut to its header and a looping Ogg or MP3 cut to nothing,
// once the loop has played past its head: the button must come back to not
// playing (a decode thread spinning on the file would keep it playing in
// silence for ever).
TEST_F(ChangedSoundsPlayed, ALoopOfAFileCutToNothingPlayableEnds) {
  const struct {
    const char* fixture;
    Cut cut;
  } cases[] = {{"song_pcm16.wav", Cut::kToHeader},
               {"song_vorbis.ogg", Cut::kToNothing},
               {"song.mp3", Cut::kToNothing}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " cut " + CutName(c.cut));
    const std::string path = CopyOf(c.fixture, std::string("looped_") + c.fixture);
    const off_t size = static_cast<off_t>(ReadBytes(path).size());
    const int sound = LoadSound(path.c_str(), kBuffers);
    ASSERT_GE(sound, 0);
    EXPECT_EQ(StartSound(sound, kPlayLoop, 1), 0);
    EXPECT_TRUE(WaitForOutput(2 * kStreamHeadSeconds));
    CutTo(path, CutSize(c.cut, size));
    EXPECT_TRUE(WaitUntilStopped(sound)) << "still playing after " << kEndWaitMs << " ms";
    EXPECT_EQ(DeleteSound(sound), 0);
  }
}

// ---- a file claiming gigabytes of nothing ------------------------------------

std::int64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

std::int64_t PeakResidentKb() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// An ID3 tag and then 4 GB of zeros (a sparse file, no disk taken): no
// frame where one must be. Refused after reading a bounded part of it,
// without mapping or reading the rest.
TEST_F(ChangedSoundsPlayed, AHugeMp3OfZerosIsRefusedAfterABoundedRead) {
  const std::string path = folder_ + "/huge.mp3";
  WriteBytes(path, {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20});
  if (truncate(path.c_str(), off_t{1} << 32) != 0) {
    GTEST_SKIP() << "this file system holds no 4 GB sparse file";
  }
  const std::int64_t readBefore = BytesReadSoFar();
  const std::int64_t peakBefore = PeakResidentKb();
  const int sound = LoadSound(path.c_str(), kBuffers);
  const std::int64_t read = BytesReadSoFar() - readBefore;
  const std::int64_t grown = PeakResidentKb() - peakBefore;
  EXPECT_EQ(sound, -1);
  std::printf("[huge mp3] %lld bytes read, peak resident grown by %lld kB\n",
              static_cast<long long>(read), static_cast<long long>(grown));
  if (readBefore >= 0) {
    EXPECT_LT(read, 8 << 20) << "bytes read of a 4 GB file";
  }
  EXPECT_LT(grown, 64 * 1024) << "kB of peak resident memory";
  // And ahead of the first frame, as the board loads its list.
  const char* list[] = {path.c_str()};
  ASSERT_EQ(PrefetchSounds(list, 1), 0);
  EXPECT_EQ(LoadSound(path.c_str(), kBuffers), -1);
  SoundFrameShown();
  EXPECT_LT(PeakResidentKb() - peakBefore, 64 * 1024) << "kB of peak resident memory";
}

// Real frames, then zeros up to 4 GB: a sound, of which loading reads the
// head and playing reads the frames and gives up a little way into the
// zeros.
TEST_F(ChangedSoundsPlayed, AnMp3FollowedBy4GbOfZerosLoadsAndPlaysWithBoundedReads) {
  const std::string path = CopyOf("song.mp3", "frames_then_zeros.mp3");
  if (truncate(path.c_str(), off_t{1} << 32) != 0) {
    GTEST_SKIP() << "this file system holds no 4 GB sparse file";
  }
  const std::int64_t readBefore = BytesReadSoFar();
  const std::int64_t peakBefore = PeakResidentKb();
  const int sound = LoadSound(path.c_str(), kBuffers);
  ASSERT_GE(sound, 0);
  EXPECT_EQ(StartSound(sound, kPlayOnce, 1), 0);
  EXPECT_TRUE(WaitUntilStopped(sound));
  const std::int64_t read = BytesReadSoFar() - readBefore;
  std::printf("[frames then zeros] %lld bytes read to load and play it\n",
              static_cast<long long>(read));
  if (readBefore >= 0) {
    EXPECT_LT(read, 8 << 20) << "bytes read of a 4 GB file";
  }
  EXPECT_LT(PeakResidentKb() - peakBefore, 64 * 1024) << "kB of peak resident memory";
  EXPECT_EQ(DeleteSound(sound), 0);
}

}  // namespace

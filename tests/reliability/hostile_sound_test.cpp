// Broken files dropped into the sound folder, loaded by the real sound
// layer: every one either loads and plays to its end, or is refused with
// -1. Never a crash, a hang or a sanitizer report. The files are made from
// the fixtures of every accepted format; the counts per kind are printed.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hostile_corpus.h"
#include "platform/platform.h"
#include "platform/sound/sound_device.h"

namespace {

constexpr int kBuffers = 3;
// Longer than any of these sounds takes at the disk driver's pace; only a
// sound that never ends runs into it.
constexpr Uint64 kEndWaitMs = 30000;
constexpr uid_t kNobody = 65534;

// The fixtures of every format the board plays, each 0.3 s long, and two
// of six channels (folded to stereo before the resampler).
const char* const kSources[] = {
    "tone_pcm16.wav",    "tone_pcm16_mono_44k.wav",
    "tone_float32.wav",  "tone_msadpcm.wav",
    "tone_imaadpcm.wav", "tone_vorbis.ogg",
    "tone.opus",         "tone_plain.mp3",
    "tone_id3.mp3",      "tone_5_1.wav",
    "tone_5_1.ogg",
};

// Copies with flipped bits per format, and their seed: 12 and a fixed one,
// or ZARBELLE_HOSTILE_FLIPS and ZARBELLE_HOSTILE_SEED (bench/soak_long.sh).
int FlipsPerFormat() {
  const char* text = std::getenv("ZARBELLE_HOSTILE_FLIPS");
  return text != nullptr ? std::atoi(text) : 12;
}
unsigned FlipSeed() {
  const char* text = std::getenv("ZARBELLE_HOSTILE_SEED");
  return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 20261216u;
}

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

struct Counts {
  int files = 0;
  int loaded = 0;
  int playedToEnd = 0;
  int refused = 0;
};

// Holds every open audio device's lock, so that the mixer cannot finish a
// sound between starting it and asking whether it plays.
struct HeldAudio {
  std::vector<SDL_AudioDeviceID> held;
  HeldAudio() {
    for (SDL_AudioDeviceID id = 1; id < 16; ++id) {
      if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_STOPPED) continue;
      SDL_LockAudioDevice(id);
      held.push_back(id);
    }
  }
  ~HeldAudio() {
    for (SDL_AudioDeviceID id : held) SDL_UnlockAudioDevice(id);
  }
};

bool WaitUntilStopped(int sound) {
  const Uint64 deadline = SDL_GetTicks64() + kEndWaitMs;
  while (GetSoundState(sound) == 1) {
    if (SDL_GetTicks64() > deadline) return false;
    SDL_Delay(1);
  }
  return GetSoundState(sound) == 0;
}

class HostileSounds : public testing::Test {
 protected:
  void SetUp() override {
    SDL_Init(0);
    // As fast as the mixer runs, into nothing.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
    ASSERT_TRUE(OpenSoundDevice());
    char pattern[] = "/tmp/zarbelle-hostile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // Reachable by an ordinary user, so only a file's own mode keeps it out.
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
  }

  void TearDown() override {
    CloseSoundDevice();
    if (!HasFailure()) {
      const std::string command = "rm -rf '" + folder_ + "'";
      EXPECT_EQ(std::system(command.c_str()), 0);
    } else {
      std::printf("the files are kept in %s\n", folder_.c_str());
    }
  }

  std::string Write(const HostileFile& file) {
    const std::string path = folder_ + "/" + file.name;
    WriteBytes(path, file.bytes);
    return path;
  }

  // Loads the file; a loaded one is looped and stopped, then (unless it is
  // too long to wait for) played once to its end, then deleted. Returns the
  // handle LoadSound gave.
  int Exercise(const std::string& path, Counts* counts, bool playToEnd = true) {
    // Named before loading, so that a crash shows which file did it.
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    ++counts->files;
    const int sound = LoadSound(path.c_str(), kBuffers);
    if (sound < 0) {
      EXPECT_EQ(sound, -1) << path;
      ++counts->refused;
      return sound;
    }
    ++counts->loaded;
    {
      HeldAudio hold;
      EXPECT_EQ(StartSound(sound, kPlayLoop, 1), 0) << path;
      EXPECT_EQ(GetSoundState(sound), 1) << path;
    }
    SDL_Delay(1);
    EXPECT_EQ(StopSound(sound), 0) << path;
    EXPECT_EQ(GetSoundState(sound), 0) << path;
    if (playToEnd) {
      {
        HeldAudio hold;
        EXPECT_EQ(StartSound(sound, kPlayOnce, 1), 0) << path;
        EXPECT_EQ(GetSoundState(sound), 1) << path;
      }
      const bool ended = WaitUntilStopped(sound);
      EXPECT_TRUE(ended) << path << " still plays after " << kEndWaitMs << " ms";
      if (ended) ++counts->playedToEnd;
    }
    EXPECT_EQ(DeleteSound(sound), 0) << path;
    return sound;
  }

  Counts ExerciseAll(const std::vector<HostileFile>& files) {
    Counts counts;
    for (const HostileFile& file : files) Exercise(Write(file), &counts);
    return counts;
  }

  static void Report(const char* kind, const Counts& c) {
    std::printf("[counts] %-14s %4d files: %4d loaded, %4d played to the end, %4d refused\n", kind,
                c.files, c.loaded, c.playedToEnd, c.refused);
    testing::Test::RecordProperty(std::string(kind) + " files", c.files);
    testing::Test::RecordProperty(std::string(kind) + " loaded", c.loaded);
    testing::Test::RecordProperty(std::string(kind) + " refused", c.refused);
  }

  std::string folder_;
};

TEST_F(HostileSounds, EverySourceLoadsAndPlaysUntouched) {
  for (const char* name : kSources) {
    Counts counts;
    EXPECT_GE(Exercise(Fixture(name), &counts), 0) << name;
    EXPECT_EQ(counts.playedToEnd, 1) << name;
  }
}

TEST_F(HostileSounds, FilesCutShortLoadAndPlayOrAreRefused) {
  Counts all;
  for (const char* name : kSources) {
    for (const HostileFile& file : TruncatedCopies(name, ReadBytes(Fixture(name)))) {
      const int sound = Exercise(Write(file), &all);
      // 44 bytes hold no header and a frame of audio in any format.
      if (file.bytes.size() <= 44) {
        EXPECT_EQ(sound, -1) << file.name;
      }
    }
  }
  Report("truncated", all);
  EXPECT_GT(all.files, 200);
}

// Three seconds in every format, each played from its file: only its first
// half second is decoded when it loads.
const char* const kLongerSources[] = {
    "song_pcm16.wav",   "song_pcm16_44k.wav", "song_float32.wav",
    "song_msadpcm.wav", "song_imaadpcm.wav",  "song_vorbis.ogg",
    "song.opus",        "song.mp3",           "song_5_1.ogg",
};

// The damage lies past what loading decodes, so each of them loads; it then
// plays up to the break (or past it, where the decoder finds its feet again)
// and ends.
TEST_F(HostileSounds, FilesBrokenPastTheirHeadLoadPlayAndEnd) {
  std::mt19937 random(FlipSeed() + 2);
  Counts counts;
  for (const char* name : kLongerSources) {
    for (const HostileFile& file : BrokenPastHeadCopies(name, ReadBytes(Fixture(name)), &random)) {
      EXPECT_GE(Exercise(Write(file), &counts), 0) << file.name << ": its head is whole";
    }
  }
  Report("past the head", counts);
  EXPECT_EQ(counts.files, 6 * static_cast<int>(std::size(kLongerSources)));
  EXPECT_EQ(counts.playedToEnd, counts.files);
}

TEST_F(HostileSounds, FilesWithFlippedBitsLoadAndPlayOrAreRefused) {
  std::mt19937 random(FlipSeed());
  const int flips = FlipsPerFormat();
  Counts counts;
  for (const char* name : kSources) {
    // One format at a time, so that a long run holds few files at once.
    for (const HostileFile& file :
         BitFlippedCopies(name, ReadBytes(Fixture(name)), flips, &random)) {
      const std::string path = Write(file);
      Exercise(path, &counts);
      if (!HasFailure()) std::remove(path.c_str());
    }
  }
  Report("bit-flipped", counts);
  EXPECT_EQ(counts.files, flips * static_cast<int>(std::size(kSources)));
}

// The start-up path: the board asks for every listed file at once, and
// worker threads decode them while it loads them one by one. Broken files
// there give what they give alone.
TEST_F(HostileSounds, BrokenFilesLoadedAheadGiveWhatTheyGiveAlone) {
  std::mt19937 random(FlipSeed() + 1);
  std::vector<std::string> paths;
  for (const char* name : kSources) {
    const Bytes good = ReadBytes(Fixture(name));
    for (const HostileFile& file : BitFlippedCopies(name, good, 4, &random)) {
      paths.push_back(Write(file));
    }
    const std::vector<HostileFile> cuts = TruncatedCopies(name, good);
    for (std::size_t i = 0; i < cuts.size(); i += 4) paths.push_back(Write(cuts[i]));
  }
  std::vector<bool> aloneLoads;
  for (const std::string& path : paths) {
    const int sound = LoadSound(path.c_str(), kBuffers);
    aloneLoads.push_back(sound >= 0);
    if (sound >= 0) DeleteSound(sound);
  }
  std::vector<const char*> list;
  for (const std::string& path : paths) list.push_back(path.c_str());
  ASSERT_EQ(PrefetchSounds(list.data(), static_cast<int>(list.size())), 0);
  Counts counts;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(Exercise(paths[i], &counts) >= 0, aloneLoads[i]) << paths[i];
  }
  SoundFrameShown();  // drops whatever was not taken, as the first frame does
  Report("loaded ahead", counts);
  EXPECT_GT(counts.loaded, 0);
  EXPECT_GT(counts.refused, 0);
}

TEST_F(HostileSounds, HeadersClaimingAbsurdValuesLoadAndPlayOrAreRefused) {
  std::vector<HostileFile> files;
  for (const char* name : kSources) {
    std::vector<HostileFile> copies = AbsurdHeaderCopies(name, ReadBytes(Fixture(name)));
    EXPECT_GE(copies.size(), 7u) << name << ": the header fields were found";
    for (HostileFile& file : copies) files.push_back(std::move(file));
  }
  Counts counts = ExerciseAll(files);
  Report("absurd header", counts);
}

TEST_F(HostileSounds, RandomBytesAreRefusedAndBehindAHeaderPlayOrAreRefused) {
  std::mt19937 random(7);
  Counts bare, behind;
  for (const HostileFile& file : RandomFiles(&random)) {
    if (file.kind == "random bytes") {
      EXPECT_EQ(Exercise(Write(file), &bare), -1) << file.name;
    } else {
      Exercise(Write(file), &behind);
    }
  }
  Report("random bytes", bare);
  Report("random + header", behind);
  EXPECT_GE(bare.files, 4);
}

// The content decides, whatever the name says.
TEST_F(HostileSounds, NamesThatLieDoNotDecide) {
  const struct {
    const char* fixture;
    const char* name;
    bool loads;
  } cases[] = {
      {"tone_pcm16.wav", "wave.ogg", true},     {"tone_vorbis.ogg", "vorbis.mp3", true},
      {"tone.opus", "opus.wav", true},          {"tone_plain.mp3", "mp3.ogg", true},
      {"tone_id3.mp3", "tagged.wav", true},     {"tone_vorbis.ogg", "SHOUTING.WAV", true},
      {"tone_pcm16.wav", "no_extension", true}, {"tone.flac", "flac.wav", false},
      {"tone.aiff", "aiff.wav", false},         {"tiny.mid", "midi.mp3", false},
      {"tiny.mod", "module.ogg", false},        {"tiny.s3m", "tracker.wav", false},
      {"random.bin", "noise.mp3", false},       {"no_samples.wav", "header_only.ogg", false},
  };
  Counts counts;
  for (const auto& c : cases) {
    const int sound =
        Exercise(Write({"lying name", c.name, ReadBytes(Fixture(c.fixture))}), &counts);
    EXPECT_EQ(sound >= 0, c.loads) << c.fixture << " as " << c.name;
  }
  Report("lying name", counts);
}

TEST_F(HostileSounds, ThingsThatAreNotSoundFilesAreRefusedAndAHugeOneDoesNoHarm) {
  const std::string f = folder_ + "/";
  const Bytes tone = ReadBytes(Fixture("tone_pcm16.wav"));
  WriteBytes(f + "empty.wav", {});
  ASSERT_EQ(mkdir((f + "folder.wav").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((f + "pipe.wav").c_str(), 0644), 0);
  ASSERT_EQ(symlink("missing.wav", (f + "dangling.wav").c_str()), 0);
  ASSERT_EQ(symlink("loop_b.wav", (f + "loop_a.wav").c_str()), 0);
  ASSERT_EQ(symlink("loop_a.wav", (f + "loop_b.wav").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", (f + "zeros.wav").c_str()), 0);
  ASSERT_EQ(symlink("/dev/urandom", (f + "noise.mp3").c_str()), 0);
  // A WAV header claiming 600 MB of samples (52 minutes), which a sparse
  // file holds as zeros without taking the space.
  constexpr std::uint32_t kHugeBytes = 600u << 20;
  Bytes header(tone.begin(), tone.begin() + 44);
  ASSERT_EQ(std::memcmp(&header[36], "data", 4), 0);
  for (int i = 0; i < 4; ++i) {
    header[4 + i] = static_cast<std::uint8_t>((kHugeBytes - 8) >> (8 * i));
    header[40 + i] = static_cast<std::uint8_t>((kHugeBytes - 44) >> (8 * i));
  }
  WriteBytes(f + "huge.wav", header);
  ASSERT_EQ(truncate((f + "huge.wav").c_str(), kHugeBytes), 0);

  Counts counts;
  for (const char* name : {"empty.wav", "folder.wav", "pipe.wav", "dangling.wav", "loop_a.wav",
                           "zeros.wav", "noise.mp3", "missing.wav"}) {
    EXPECT_EQ(Exercise(f + name, &counts), -1) << name;
  }
  Report("not a file", counts);
  // Refused as too large, or streamed: started and stopped, not waited for.
  Counts huge;
  Exercise(f + "huge.wav", &huge, false);
  Report("huge", huge);
}

// Without read permission, as an ordinary user (root reads every file, so
// under root the load runs with the effective user nobody).
TEST_F(HostileSounds, FileWithoutReadPermissionIsRefused) {
  const Bytes tone = ReadBytes(Fixture("tone_pcm16.wav"));
  const std::string locked = folder_ + "/locked.wav";
  const std::string open = folder_ + "/open.wav";
  WriteBytes(locked, tone);
  WriteBytes(open, tone);
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  ASSERT_EQ(chmod(open.c_str(), 0644), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(seteuid(kNobody), 0);
  }
  Counts counts;
  const int refused = Exercise(locked, &counts);
  // The same bytes, readable, load as the same user: the mode alone decides.
  const int loaded = Exercise(open, &counts);
  if (root) {
    ASSERT_EQ(seteuid(0), 0);
  }
  EXPECT_EQ(refused, -1);
  EXPECT_GE(loaded, 0);
  Report("unreadable", counts);
}

}  // namespace

// Saving the board when the disk is against it: a read-only board folder,
// a full file system, a file size limit, calls that fail, and the process
// killed at every step of the save. Afterwards each of config.txt and
// se_list.txt is whole: the old file or the new one, never cut short or
// mixed.
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/board_files.h"
#include "app/save_journal.h"
#include "board_fixture.h"
#include "call_faults.h"
#include "slots/slot.h"

namespace {

constexpr uid_t kNobody = 65534;

enum class Version { kOld, kNew, kTorn };

const char* NameOf(Version v) {
  return v == Version::kOld ? "old" : v == Version::kNew ? "new" : "torn";
}

// Makes this process's mounts its own, so that a tmpfs mounted here goes
// away with the process, whatever happens. False without the right to mount.
bool OwnMountNamespace() {
  static const bool own =
      unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return own;
}

class SaveFaults : public BoardTest {
 protected:
  void TearDown() override {
    DisarmCallFaults();
    (void)chdir("/");
    chmod(folder_.c_str(), 0700);
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    BoardTest::TearDown();
  }

  // The board folder becomes a tmpfs of this many bytes; false (and the
  // test is skipped) where this process may not mount.
  bool MountSmallFileSystem(std::size_t bytes) {
    if (!OwnMountNamespace()) return false;
    const std::string options = "size=" + std::to_string(bytes);
    if (mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
    mounted_ = true;
    return chdir(folder_.c_str()) == 0;
  }

  // Old files on disk, the board started from them, then changed in every
  // part the files hold (levels, play mode, all 120 names, long ones), so
  // that a save writes new files. The new files' bytes come from one clean
  // save, after which the old files are put back.
  void StartChangedBoard() {
    oldConfig_ = "70\n30\n0\n";
    for (int i = 0; i < kSlotCount; ++i) oldList_ += "old_" + std::to_string(i) + ".wav\n";
    PutBackOldFiles();
    StartBoard();
    board_->mainVolume = 12.5f;
    board_->page6Volume = 87.5f;
    board_->playMode = 1;
    for (int i = 0; i < kSlotCount; ++i) {
      const std::string path = "/show/" + std::string(120, 'n') + "_" + std::to_string(i) + ".ogg";
      fake.loadablePaths.insert(path);
      ReplaceSlotSound(board_->slots[i], path.c_str(), SlotLookOf(board_), board_->mainVolume);
    }
    SaveBoardFiles(board_);
    newConfig_ = ReadFile(kConfigFileName);
    newList_ = ReadFile(kSlotListFileName);
    ASSERT_NE(newConfig_, oldConfig_);
    ASSERT_NE(newList_, oldList_);
    ASSERT_GT(newList_.size(), 3 * 4096u) << "the list spans several pages";
    PutBackOldFiles();
  }

  void PutBackOldFiles() {
    WriteFile(kConfigFileName, oldConfig_);
    WriteFile(kSlotListFileName, oldList_);
    std::remove((folder_ + "/config.txt.new").c_str());
    std::remove((folder_ + "/se_list.txt.new").c_str());
    std::remove((folder_ + "/" + kSaveJournalName).c_str());
    std::remove((folder_ + "/" + kSaveJournalName + ".new").c_str());
  }

  Version Which(const char* name, const std::string& oldText, const std::string& newText) const {
    const std::string text = ReadFile(name);
    return text == oldText ? Version::kOld : text == newText ? Version::kNew : Version::kTorn;
  }
  Version Config() const { return Which(kConfigFileName, oldConfig_, newConfig_); }
  Version List() const { return Which(kSlotListFileName, oldList_, newList_); }

  // Both files as they stand, and no half-written file left behind; then
  // what the next start reads: both files of one save, the old or the new.
  void ExpectFiles(Version config, Version list) {
    EXPECT_STREQ(NameOf(Config()), NameOf(config));
    EXPECT_STREQ(NameOf(List()), NameOf(list));
    EXPECT_FALSE(FileExists("config.txt.new"));
    EXPECT_FALSE(FileExists("se_list.txt.new"));
    ExpectOneSaveAtNextStart();
  }

  // What a start finds: the save a journal names is finished first.
  Version ExpectOneSaveAtNextStart() {
    FinishInterruptedSave();
    EXPECT_STREQ(NameOf(Config()), NameOf(List())) << "the two files of different saves";
    EXPECT_NE(Config(), Version::kTorn);
    return Config();
  }

  // Runs the save in a child process (for limits and kills that must not
  // reach this one); the child's wait status.
  template <typename Prepare>
  int SaveInChild(Prepare prepare) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      prepare();
      SaveBoardFiles(board_);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }

  std::string oldConfig_, oldList_, newConfig_, newList_;
  bool mounted_ = false;
};

TEST_F(SaveFaults, KilledAtEveryStepOfTheSaveEachFileIsOldOrNew) {
  ASSERT_NO_FATAL_FAILURE(StartChangedBoard());
  // The calls of one whole save, to kill at each of them in turn.
  ArmCallFaults({});
  SaveBoardFiles(board_);
  const std::vector<SavingCall> steps = CountedCalls();
  DisarmCallFaults();
  ASSERT_EQ(Config(), Version::kNew);
  ASSERT_GE(steps.size(), 8u) << "write, fsync, close and rename of each file";

  std::map<std::string, int> seen;         // "config/list" -> kill points
  std::map<std::string, int> seenAtStart;  // what the next start read
  int killPoints = 0;
  for (std::size_t step = 1; step <= steps.size(); ++step) {
    std::vector<CallFaults::Moment> moments = {CallFaults::Moment::kBefore,
                                               CallFaults::Moment::kAfter};
    if (steps[step - 1] == SavingCall::kWrite) moments.push_back(CallFaults::Moment::kHalfWritten);
    for (CallFaults::Moment moment : moments) {
      SCOPED_TRACE(testing::Message()
                   << "killed at step " << step << " (" << NameOf(steps[step - 1]) << ", moment "
                   << static_cast<int>(moment) << ")");
      PutBackOldFiles();
      CallFaults kill;
      kill.killAtStep = static_cast<int>(step);
      kill.killMoment = moment;
      const int status = SaveInChild([&] { ArmCallFaults(kill); });
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
      ++killPoints;
      const Version config = Config();
      const Version list = List();
      EXPECT_NE(config, Version::kTorn);
      EXPECT_NE(list, Version::kTorn);
      // The settings are saved first: the list is never ahead of them.
      EXPECT_FALSE(config == Version::kOld && list == Version::kNew);
      ++seen[std::string(NameOf(config)) + "/" + NameOf(list)];
      // The next start reads one save whole.
      ++seenAtStart[NameOf(ExpectOneSaveAtNextStart())];
      // What a kill leaves behind does not stop the next save.
      SaveBoardFiles(board_);
      ExpectFiles(Version::kNew, Version::kNew);
    }
  }
  std::printf("[counts] %zu steps, %d kill points:", steps.size(), killPoints);
  for (const auto& [pair, count] : seen) std::printf(" %s %d", pair.c_str(), count);
  std::printf("; read at the next start:");
  for (const auto& [which, count] : seenAtStart) std::printf(" %s %d", which.c_str(), count);
  std::printf("\n");
  EXPECT_GT(seenAtStart["old"], 0);
  EXPECT_GT(seenAtStart["new"], 0);
  EXPECT_GT(seen["old/old"], 0);
  EXPECT_GT(seen["new/old"], 0);
  EXPECT_GT(seen["new/new"], 0);
}

TEST_F(SaveFaults, FailingCallsLeaveTheOldFileOrAreRetriedToTheNew) {
  constexpr int kAlways = 1000;
  const struct {
    const char* what;
    SavingCall call;
    int from, count, error;
    bool shortWrite;
    Version config, list;
  } cases[] = {
      {"disk full on every write", SavingCall::kWrite, 1, kAlways, ENOSPC, false, Version::kOld,
       Version::kOld},
      {"disk fills during every write", SavingCall::kWrite, 1, kAlways, ENOSPC, true, Version::kOld,
       Version::kOld},
      {"one write cut short", SavingCall::kWrite, 1, 1, 0, true, Version::kNew, Version::kNew},
      {"one write interrupted", SavingCall::kWrite, 1, 1, EINTR, false, Version::kNew,
       Version::kNew},
      {"one write fails, the retry works", SavingCall::kWrite, 1, 1, EIO, false, Version::kNew,
       Version::kNew},
      // The journal's write, the settings', then the list's.
      {"the list's writes fail", SavingCall::kWrite, 3, kAlways, EIO, false, Version::kNew,
       Version::kOld},
      {"the settings' and the list's writes fail", SavingCall::kWrite, 2, kAlways, EIO, false,
       Version::kOld, Version::kOld},
      {"every flush fails", SavingCall::kFsync, 1, kAlways, EIO, false, Version::kOld,
       Version::kOld},
      {"one flush fails", SavingCall::kFsync, 1, 1, EIO, false, Version::kNew, Version::kNew},
      {"every close fails", SavingCall::kClose, 1, kAlways, EIO, false, Version::kOld,
       Version::kOld},
      {"every rename fails", SavingCall::kRename, 1, kAlways, EXDEV, false, Version::kOld,
       Version::kOld},
      {"one rename fails", SavingCall::kRename, 1, 1, EBUSY, false, Version::kNew, Version::kNew},
  };
  ASSERT_NO_FATAL_FAILURE(StartChangedBoard());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PutBackOldFiles();
    CallFaults faults;
    faults.failCall = c.call;
    faults.failFrom = c.from;
    faults.failCount = c.count;
    faults.failError = c.error;
    faults.failShort = c.shortWrite;
    ArmCallFaults(faults);
    SaveBoardFiles(board_);
    DisarmCallFaults();
    EXPECT_GT(InjectedFailures(), 0);
    ExpectFiles(c.config, c.list);
  }
}

// Write permission is what keeps a user out of a folder, so the save runs
// as an ordinary user (nobody, when the test runs as root).
TEST_F(SaveFaults, ReadOnlyBoardFolderKeepsTheOldFiles) {
  ASSERT_NO_FATAL_FAILURE(StartChangedBoard());
  ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(seteuid(kNobody), 0);
  }
  SaveBoardFiles(board_);
  if (root) {
    ASSERT_EQ(seteuid(0), 0);
  }
  ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
  ExpectFiles(Version::kOld, Version::kOld);
}

TEST_F(SaveFaults, ReadOnlyFileSystemKeepsTheOldFiles) {
  if (!MountSmallFileSystem(1 << 20)) GTEST_SKIP() << "needs the right to mount (root)";
  ASSERT_NO_FATAL_FAILURE(StartChangedBoard());
  ASSERT_EQ(mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  SaveBoardFiles(board_);
  ExpectFiles(Version::kOld, Version::kOld);
}

// A tmpfs filled to the last page, to one free page (room for the settings,
// not for the list), and with room to spare.
TEST_F(SaveFaults, FullFileSystemKeepsWhatDoesNotFit) {
  constexpr std::size_t kPage = 4096;
  if (!MountSmallFileSystem(64 * kPage)) GTEST_SKIP() << "needs the right to mount (root)";
  ASSERT_NO_FATAL_FAILURE(StartChangedBoard());
  const struct {
    std::size_t freePages;
    Version config, list;
  } cases[] = {
      {0, Version::kOld, Version::kOld},
      {1, Version::kOld, Version::kOld},
      {16, Version::kNew, Version::kNew},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.freePages << " pages free");
    PutBackOldFiles();
    // Fill every page, then give back the ones that are to stay free.
    std::FILE* filler = std::fopen((folder_ + "/filler").c_str(), "w");
    ASSERT_NE(filler, nullptr);
    const std::string page(kPage, 'x');
    while (std::fwrite(page.data(), 1, page.size(), filler) == page.size() &&
           std::fflush(filler) == 0) {
    }
    std::fclose(filler);
    struct stat info;
    ASSERT_EQ(stat((folder_ + "/filler").c_str(), &info), 0);
    const off_t kept = info.st_size / kPage * kPage - static_cast<off_t>(c.freePages * kPage);
    ASSERT_GE(kept, 0);
    ASSERT_EQ(truncate((folder_ + "/filler").c_str(), kept), 0);

    SaveBoardFiles(board_);
    ExpectFiles(c.config, c.list);
    std::remove((folder_ + "/filler").c_str());
  }
}

// The same without a tmpfs: a file size limit, with the signal it raises
// ignored, as any user can set it.
TEST_F(SaveFaults, FileSizeLimitKeepsWhatDoesNotFit) {
  ASSERT_NO_FATAL_FAILURE(StartChangedBoard());
  const struct {
    rlim_t limit;
    Version config, list;
  } cases[] = {
      {0, Version::kOld, Version::kOld},
      // The journal holds both files: a limit below it keeps the old save.
      {newConfig_.size(), Version::kOld, Version::kOld},
      {newList_.size(), Version::kOld, Version::kOld},
      {newConfig_.size() + newList_.size() + 4096, Version::kNew, Version::kNew},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << " bytes");
    PutBackOldFiles();
    const int status = SaveInChild([&] {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{c.limit, c.limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ExpectFiles(c.config, c.list);
  }
}

}  // namespace

// config.txt and se_list.txt: what a board reads from them and writes back.
#include "app/board_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>

#include "board/startup_directory.h"
#include "board_fixture.h"
#include "slots/board_notice.h"
#include "slots/slot.h"
#include "test_files.h"

namespace {

using BoardFiles = BoardTest;

std::string Lines(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\n";
  return text;
}

std::string NoSoundLines(int count) {
  return Lines(std::vector<std::string>(count, "no_sound"));
}

TEST_F(BoardFiles, SettingsAreReadClampedAndWrittenBack) {
  struct Case {
    const char* content;
    float main, page6;
    int mode;
    const char* written;
  } cases[] = {
      {"150\n-3\n7\n", 100, 0, 1, "100.000000\n0.000000\n1\n"},
      {"20.5\n80\n0\n", 20.5f, 80, 0, "20.500000\n80.000000\n0\n"},
      {"", 50, 50, 1, "50.000000\n50.000000\n1\n"},
      {"  \n\n 33.25 \n\n 66\n -4", 33.25f, 66, 0, "33.250000\n66.000000\n0\n"},
      {"nan\n", 50, 50, 1, "50.000000\n50.000000\n1\n"},
      {"12\nabc\n0\n", 12, 50, 1, "12.000000\n50.000000\n1\n"},
      {"inf\n-inf\n1", 100, 0, 1, "100.000000\n0.000000\n1\n"},
      {"10 20 1", 10, 20, 1, "10.000000\n20.000000\n1\n"},
      {"\xEF\xBB\xBF"
       "20\r\n30\r\n0\r\n",
       20, 30, 0, "20.000000\n30.000000\n0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    ResetFake();
    WriteFile("config.txt", c.content);
    StartBoard();
    EXPECT_FLOAT_EQ(board_->mainVolume, c.main);
    EXPECT_FLOAT_EQ(board_->page6Volume, c.page6);
    EXPECT_EQ(board_->playMode, c.mode);
    SaveBoardFiles(board_);
    EXPECT_EQ(ReadFile("config.txt"), c.written);
    DestroyBoard(board_);
    board_ = nullptr;
  }
}

TEST_F(BoardFiles, SlotListLinesNameTheirSlots) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<int> loaded;  // slot numbers that get a sound
    std::string written;
  } cases[] = {
      {"short list leaves the rest empty",
       "a.wav\nb.wav\nc.wav\n",
       {1, 2, 3},
       Lines({"a.wav", "b.wav", "c.wav"}) + NoSoundLines(117)},
      {"last line without newline is taken whole",
       "no_sound\na.wav",
       {2},
       Lines({"no_sound", "a.wav"}) + NoSoundLines(118)},
      {"windows line endings",
       "a.wav\r\nb.wav\r\n",
       {1, 2},
       Lines({"a.wav", "b.wav"}) + NoSoundLines(118)},
      {"line endings converted twice",
       "a.wav\r\r\nb.wav\r\r\r\n",
       {1, 2},
       Lines({"a.wav", "b.wav"}) + NoSoundLines(118)},
      {"a line too long is its own slot only",
       std::string(300, 'x') + "\nb.wav\n",
       {2},
       Lines({"no_sound", "b.wav"}) + NoSoundLines(118)},
      {"names stay inside the sound folder, in folders below it too",
       "../a.wav\nsub/b.wav\n.\n..\nc.wav\n/tmp/a.wav\nsub/../a.wav\nsub//b.wav\n./a.wav\nsub/\n",
       {2, 5},
       NoSoundLines(1) + Lines({"sub/b.wav"}) + NoSoundLines(2) + Lines({"c.wav"}) +
           NoSoundLines(115)},
      {"a byte-order mark before the first name is skipped",
       "\xEF\xBB\xBF"
       "a.wav\nb.wav\n",
       {1, 2},
       Lines({"a.wav", "b.wav"}) + NoSoundLines(118)},
      {"empty lines are empty slots",
       "\n\nc.wav\n",
       {3},
       NoSoundLines(2) + Lines({"c.wav"}) + NoSoundLines(117)},
      {"a line holding a NUL byte is empty and leaves the next line its slot",
       std::string("a.w\0av\nb.wav\nc.wav\0\nc.wav\n", 26),
       {2, 4},
       Lines({"no_sound", "b.wav", "no_sound", "c.wav"}) + NoSoundLines(116)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetFake();
    for (const char* name : {"a.wav", "b.wav", "c.wav", "sub/b.wav"}) Loadable(name);
    WriteFile("se_list.txt", c.content);
    StartBoard();
    for (int n = 1; n <= 120; ++n) {
      const bool expected = std::find(c.loaded.begin(), c.loaded.end(), n) != c.loaded.end();
      EXPECT_EQ(HandleOf(n) != -1, expected) << "slot " << n;
    }
    SaveBoardFiles(board_);
    EXPECT_EQ(ReadFile("se_list.txt"), c.written);
    DestroyBoard(board_);
    board_ = nullptr;
  }
}

// The slot list is read once at start-up: the slots are made from the
// names whose sounds began loading before the window opened, even if the
// file changes in between.
TEST_F(BoardFiles, SlotListIsReadOnceForPrefetchAndSlots) {
  Loadable("first.wav");
  Loadable("second.wav");
  WriteFile("se_list.txt", Lines({"first.wav"}));
  PrefetchBoardSounds();
  ASSERT_EQ(fake.prefetches.size(), 1u);
  EXPECT_EQ(fake.prefetches[0][0], "se/first.wav");
  WriteFile("se_list.txt", Lines({"second.wav"}));
  StartBoard();
  EXPECT_STREQ(board_->slots[0]->listName, "first.wav");
  DestroyBoard(board_);
  board_ = nullptr;
  // Without a prefetch (no sound device) the board reads the list itself.
  ResetFake();
  Loadable("second.wav");
  StartBoard();
  EXPECT_STREQ(board_->slots[0]->listName, "second.wav");
}

TEST_F(BoardFiles, SavesBareNamesOfSoundsChosenFromAnywhere) {
  StartBoard();
  fake.loadablePaths.insert("/home/show/gong.ogg");
  ReplaceSlotSound(board_->slots[119], "/home/show/gong.ogg", SlotLookOf(board_),
                   board_->mainVolume);
  // A file name with a line break in it cannot stand on one line: it is
  // refused when given, with a word, rather than lost at the next start.
  fake.loadablePaths.insert("/home/show/two\nlines.wav");
  ReplaceSlotSound(board_->slots[0], "/home/show/two\nlines.wav", SlotLookOf(board_),
                   board_->mainVolume);
  EXPECT_EQ(HandleOf(1), -1);
  ASSERT_NE(BoardNoticeText(NoticeTopic::kChosenFile), nullptr);
  EXPECT_NE(std::string(BoardNoticeText(NoticeTopic::kChosenFile)).find("two↵lines.wav"),
            std::string::npos);
  SaveBoardFiles(board_);
  EXPECT_EQ(ReadFile("se_list.txt"), NoSoundLines(119) + Lines({"gong.ogg"}));
}

TEST_F(BoardFiles, SoundsThatFailToLoadKeepTheirNamesInTheList) {
  // The sound folder is missing: the slots are empty, but the list survives.
  WriteFile("se_list.txt", "gone.wav\nno_sound\nalso_gone.mp3\n");
  StartBoard();
  EXPECT_EQ(HandleOf(1), -1);
  SaveBoardFiles(board_);
  EXPECT_EQ(ReadFile("se_list.txt"),
            Lines({"gone.wav", "no_sound", "also_gone.mp3"}) + NoSoundLines(117));
  // A new sound chosen for the slot replaces the kept name.
  fake.loadablePaths.insert("/x/new.wav");
  ReplaceSlotSound(board_->slots[0], "/x/new.wav", SlotLookOf(board_), board_->mainVolume);
  SaveBoardFiles(board_);
  EXPECT_EQ(ReadFile("se_list.txt").substr(0, 8), "new.wav\n");
}

TEST_F(BoardFiles, SaveGoesToTheBoardFolderWhereverTheDialogLeftUs) {
  StartBoard();
  ASSERT_TRUE(EnterFolder(std::filesystem::temp_directory_path().u8string()));
  board_->mainVolume = 12.5f;
  SaveBoardFiles(board_);
  EXPECT_EQ(ReadFile("config.txt"), "12.500000\n50.000000\n1\n");
}

TEST_F(BoardFiles, UnreadableSettingsAreNeverTruncated) {
  // Writable but not readable: a start that recreated it would empty it.
  WriteFile("config.txt", "70\n70\n0\n");
  const std::string path = folder_ + "/config.txt";
#ifdef _WIN32
  // Held open by another program that shares it with nobody: no one else
  // can read it (nor replace it) until that program lets go.
  HANDLE holder = CreateFileW(std::filesystem::u8path(path).wstring().c_str(), GENERIC_READ, 0,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  StartBoard();
  EXPECT_EQ(board_->mainVolume, 50.0f) << "defaults when unreadable";
  EXPECT_EQ(board_->playMode, 1);
  CloseHandle(holder);
#else
  // Root reads every file: the start then runs as an ordinary user.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(chmod(path.c_str(), 0200), 0);
  ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    StartBoard();
    _exit(board_->mainVolume == 50.0f && board_->playMode == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "defaults when unreadable";
  chmod(path.c_str(), 0644);
#endif
  EXPECT_EQ(ReadFile("config.txt"), "70\n70\n0\n");
}

TEST_F(BoardFiles, FailedSaveLeavesTheOldFilesWhole) {
  WriteFile("config.txt", "70\n70\n0\n");
  WriteFile("se_list.txt", "a.wav\n");
  Loadable("a.wav");
  StartBoard();
  board_->mainVolume = 10.0f;
  // A file the size limit would cut short, or a folder the save cannot
  // write into: either way the old contents stay.
  ASSERT_TRUE(MakeFolder(folder_ + "/config.txt.new"));
  ASSERT_TRUE(MakeFolder(folder_ + "/se_list.txt.new"));
  SaveBoardFiles(board_);
  EXPECT_EQ(ReadFile("config.txt"), "70\n70\n0\n");
  EXPECT_EQ(ReadFile("se_list.txt"), "a.wav\n");
}

}  // namespace

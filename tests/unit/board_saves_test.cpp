// The board kept as it changes: saves handed off the frame loop soon after
// a change, failures said on the board and tried again, unreadable board
// files kept, and a save cut short finished at the next start.
#include "app/board_saves.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/board_files.h"
#include "app/save_journal.h"
#include "board_fixture.h"
#include "platform/platform.h"
#include "slots/board_notice.h"
#include "test_files.h"

namespace {

constexpr int kFrameMs = 16;
constexpr int kStripX = 1250;

class BoardSaves : public BoardTest {
 protected:
  // Frames of kFrameMs (on the fake clock) until the board hands a save
  // over, at most limitMs: the time that took, or -1.
  long long FramesUntilSaveHanded(int x, int y, int buttons, long long limitMs) {
    const int before = fake.backgroundJobs;
    const long long start = fake.now;
    while (fake.backgroundJobs == before && fake.now - start <= limitMs) {
      fake.now += kFrameMs;
      Frame(x, y, buttons);
    }
    return fake.backgroundJobs == before ? -1 : fake.now - start;
  }
};

bool DrewText(const std::string& part) {
  for (const DrawCall& call : fake.draws) {
    if (call.kind == DrawKind::Text && call.text.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST_F(BoardSaves, AChangeIsWrittenWithinTwoSecondsAndNoFrameWaitsForTheDisk) {
  WriteFile("config.txt", "70\n70\n1\n");
  StartBoard();
  fake.backgroundHeld = true;
  // Nothing changed: nothing is written, however long the board runs.
  EXPECT_EQ(FramesUntilSaveHanded(100, 700, 0, 5000), -1);

  // One move of the strip, then the mouse still: the save is handed over
  // soon, and the file is written by the job, not by the frame.
  Frame(kStripX, 300, kMouseLeft);
  Frame(kStripX, 300, 0);
  const long long handed = FramesUntilSaveHanded(100, 700, 0, 2000);
  ASSERT_GE(handed, 0) << "no save within two seconds";
  EXPECT_EQ(ReadFile("config.txt"), "70\n70\n1\n") << "written on the frame";
  FakeFinishBackground();
  EXPECT_NE(ReadFile("config.txt"), "70\n70\n1\n");
  EXPECT_EQ(ReadFile("config.txt").substr(0, 3), "58.");
  EXPECT_FALSE(FileExists(kSaveJournalName)) << "a finished save leaves no journal";

  // The strip dragged without pause: saved while it moves, not only once
  // it stops.
  int y = 100;
  const int before = fake.backgroundJobs;
  for (int frame = 0; frame < 2000 / kFrameMs; ++frame) {
    fake.now += kFrameMs;
    Frame(kStripX, y++, kMouseLeft);
    FakeFinishBackground();
  }
  EXPECT_GE(fake.backgroundJobs - before, 1);
}

// The frames look at the board's texts only now and then; a change made
// just after a look, right before the end, is still what the end saves.
TEST_F(BoardSaves, AChangeJustBeforeTheEndIsSavedByIt) {
  WriteFile("config.txt", "70\n70\n1\n");
  StartBoard();
  fake.backgroundHeld = true;
  for (int i = 0; i < 10; ++i) {
    fake.now += kFrameMs;
    Frame(100, 700, 0);
  }
  board_->playMode = 0;
  fake.now += 1;
  Frame(100, 700, 0);
  EXPECT_EQ(ReadFile("config.txt"), "70\n70\n1\n");
  ASSERT_TRUE(FinishBoardSaves(board_));
  EXPECT_EQ(ReadFile("config.txt"), "70.000000\n70.000000\n0\n");
}

TEST_F(BoardSaves, AFailedSaveIsShownUntilALaterOneSucceedsAndTheChangeIsKept) {
  WriteFile("config.txt", "70\n70\n1\n");
  StartBoard();
  // Something in the way of the new settings file.
  ASSERT_TRUE(MakeFolder(folder_ + "/config.txt.new"));
  board_->playMode = 0;
  ASSERT_GE(FramesUntilSaveHanded(100, 700, 0, 2000), 0);
  // The result is taken after the frame that handed the save over.
  Frame(100, 700, 0);
  Frame(100, 700, 0);
  ASSERT_NE(BoardNoticeText(NoticeTopic::kSave), nullptr);
  EXPECT_NE(std::string(BoardNoticeText(NoticeTopic::kSave)).find("config.txt"), std::string::npos);
  EXPECT_TRUE(DrewText("保存できません")) << "shown on the board";
  EXPECT_EQ(ReadFile("config.txt"), "70\n70\n1\n");
  // Still shown a minute later: it stays until a save succeeds.
  for (int i = 0; i < 60; ++i) {
    fake.now += 1000;
    Frame(100, 700, 0);
  }
  EXPECT_TRUE(DrewText("保存できません"));

  // The way is clear again: the next try writes the kept change.
  RemoveTestFolder(folder_ + "/config.txt.new");
  ASSERT_GE(FramesUntilSaveHanded(100, 700, 0, 5000), 0);
  Frame(100, 700, 0);
  Frame(100, 700, 0);
  EXPECT_EQ(ReadFile("config.txt"), "70.000000\n70.000000\n0\n");
  EXPECT_EQ(BoardNoticeText(NoticeTopic::kSave), nullptr);
  EXPECT_FALSE(DrewText("保存できません"));
}

TEST_F(BoardSaves, AnExitWhoseSaveFailsSaysSoAndEndsWithAnErrorCode) {
  ASSERT_TRUE(MakeFolder(folder_ + "/se_list.txt.new"));
  fake.pumpResult = -1;
  EXPECT_NE(RunZarbelle(), 0);
  RemoveTestFolder(folder_ + "/se_list.txt.new");
  fake = FakePlatform{};
  fake.pumpResult = -1;
  EXPECT_EQ(RunZarbelle(), 0);
}

#ifndef _WIN32
// A list that is no regular file (a FIFO nobody writes to) is never waited
// on, and, like one that cannot be read, is kept until the user's own
// change replaces it; the one replaced is kept beside it.
TEST_F(BoardSaves, AnUnreadableListIsKeptUntilTheUsersOwnChangeAndThenMovedAside) {
  ASSERT_EQ(mkfifo((folder_ + "/se_list.txt").c_str(), 0644), 0);
  StartBoard();
  ASSERT_NE(BoardNoticeText(NoticeTopic::kListUnread), nullptr);
  EXPECT_NE(std::string(BoardNoticeText(NoticeTopic::kListUnread)).find("se_list.txt"),
            std::string::npos);
  // A change of the settings alone, and the exit: the list stays as it is.
  board_->mainVolume = 20.0f;
  ASSERT_TRUE(SaveBoardFiles(board_));
  struct stat info;
  ASSERT_EQ(lstat((folder_ + "/se_list.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(ReadFile("config.txt"), "20.000000\n50.000000\n1\n");

  // A sound given to a slot: the list is the user's again.
  fake.loadablePaths.insert("se/a.wav");
  ReplaceSlotSound(board_->slots[0], "se/a.wav", SlotLookOf(board_), board_->mainVolume);
  ASSERT_TRUE(SaveBoardFiles(board_));
  ASSERT_EQ(lstat((folder_ + "/se_list.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(ReadFile("se_list.txt").substr(0, 6), "a.wav\n");
  ASSERT_EQ(lstat((folder_ + "/se_list.txt.unread").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(BoardNoticeText(NoticeTopic::kListUnread), nullptr);
}

TEST_F(BoardSaves, AnOwnFileThatCannotBeReadIsKeptUntilASettingChanges) {
  ASSERT_EQ(mkfifo((folder_ + "/zarbelle.txt").c_str(), 0644), 0);
  StartBoard();
  ASSERT_NE(BoardNoticeText(NoticeTopic::kShowUnread), nullptr);
  board_->mainVolume = 20.0f;
  ASSERT_TRUE(SaveBoardFiles(board_));
  struct stat info;
  ASSERT_EQ(lstat((folder_ + "/zarbelle.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "a change of another file leaves it";
  board_->showLock = true;
  ASSERT_TRUE(SaveBoardFiles(board_));
  ASSERT_EQ(lstat((folder_ + "/zarbelle.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_NE(ReadFile("zarbelle.txt").find("lock = on\n"), std::string::npos);
  ASSERT_EQ(lstat((folder_ + "/zarbelle.txt.unread").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(BoardNoticeText(NoticeTopic::kShowUnread), nullptr);
}
#endif

// The board's own file: its settings come back at the next start, lines
// the board does not know stay, and one that cannot be read is kept.
TEST_F(BoardSaves, TheBoardsOwnFileKeepsItsSettingsAndWhatItDoesNotKnow) {
  WriteFile("zarbelle.txt", "# mine\nfuture.key = 1\nlock = on\nbutton.7.level = -9\n");
  StartBoard();
  EXPECT_TRUE(board_->showLock);
  EXPECT_EQ(board_->slots[6]->levelDb, -9);
  EXPECT_EQ(board_->slots[7]->levelDb, 0);
  board_->showLock = false;
  board_->matchLoudness = true;
  board_->slots[6]->levelDb = 0;
  board_->slots[119]->levelDb = 12;
  ASSERT_GE(FramesUntilSaveHanded(100, 700, 0, 2000), 0) << "a setting is a change to save";
  FakeFinishBackground();
  EXPECT_EQ(ReadFile("zarbelle.txt"),
            "# mine\nfuture.key = 1\nlock = off\nloudness.match = on\nbutton.120.level = 12\n");
  EXPECT_EQ(ReadFile("config.txt"), "") << "the other files unchanged";
  DestroyBoard(board_);
  StartBoard();
  EXPECT_FALSE(board_->showLock);
  EXPECT_TRUE(board_->matchLoudness);
  EXPECT_EQ(board_->slots[119]->levelDb, 12);
}

TEST_F(BoardSaves, ABrokenOrMissingOwnFileGivesDefaultsAndLosesNothingElse) {
  const std::string broken[] = {"", std::string("\x00\x01\x02\xff\xfe", 5),
                                "lock = perhaps\nbutton.1.level = loud\n",
                                "button.1.level = -400\n"};
  for (const std::string& text : broken) {
    WriteFile("config.txt", "30\n40\n0\n");
    WriteFile("se_list.txt", "a.wav\n");
    Loadable("a.wav");
    WriteFile("zarbelle.txt", text);
    StartBoard();
    EXPECT_FALSE(board_->showLock) << text;
    EXPECT_EQ(board_->slots[0]->levelDb, text.find("-400") != std::string::npos ? -40 : 0) << text;
    EXPECT_EQ(board_->mainVolume, 30.0f);
    EXPECT_EQ(board_->playMode, 0);
    EXPECT_STREQ(board_->slots[0]->listName, "a.wav");
    EXPECT_EQ(BoardNoticeText(NoticeTopic::kShowUnread), nullptr);
    DestroyBoard(board_);
    board_ = nullptr;
  }
  // No file at all: nothing is made until there is something to keep.
  std::remove((folder_ + "/zarbelle.txt").c_str());
  StartBoard();
  EXPECT_FALSE(board_->matchLoudness);
  EXPECT_FALSE(FileExists("zarbelle.txt"));
  board_->matchLoudness = true;
  ASSERT_TRUE(SaveBoardFiles(board_));
  EXPECT_NE(ReadFile("zarbelle.txt").find("loudness.match = on\n"), std::string::npos);
}

TEST_F(BoardSaves, AJournalTheFilesNoLongerFitIsDroppedAndOneThatFitsIsFinished) {
  WriteFile("config.txt", "1\n2\n0\n");
  WriteFile("se_list.txt", "old.wav\n");
  // A save whose list could not be written: the journal stays behind.
  ASSERT_TRUE(MakeFolder(folder_ + "/se_list.txt.new"));
  SavedFile files[] = {{kConfigFileName, "10.000000\n20.000000\n1\n", false},
                       {kSlotListFileName, "new.wav\n", false}};
  EXPECT_FALSE(WriteBoardSave(folder_, files, 2).written);
  RemoveTestFolder(folder_ + "/se_list.txt.new");
  ASSERT_TRUE(FileExists(kSaveJournalName));
  const std::string journal = ReadFile(kSaveJournalName);

  // Finished at the next start: both files of the new save.
  EXPECT_TRUE(FinishInterruptedSave());
  EXPECT_EQ(ReadFile("config.txt"), "10.000000\n20.000000\n1\n");
  EXPECT_EQ(ReadFile("se_list.txt"), "new.wav\n");
  EXPECT_FALSE(FileExists(kSaveJournalName));

  // Another program (an older copy of the board) wrote the list since:
  // its save stands and the journal goes.
  WriteFile("config.txt", "1\n2\n0\n");
  WriteFile("se_list.txt", "theirs.wav\n");
  WriteFile(kSaveJournalName, journal);
  EXPECT_FALSE(FinishInterruptedSave());
  EXPECT_EQ(ReadFile("se_list.txt"), "theirs.wav\n");
  EXPECT_EQ(ReadFile("config.txt"), "1\n2\n0\n");
  EXPECT_FALSE(FileExists(kSaveJournalName));

  // A damaged journal is dropped and changes nothing.
  WriteFile(kSaveJournalName, journal.substr(0, journal.size() / 2));
  EXPECT_FALSE(FinishInterruptedSave());
  EXPECT_EQ(ReadFile("se_list.txt"), "theirs.wav\n");
  EXPECT_FALSE(FileExists(kSaveJournalName));
}

// A start after a save cut short between the two files: the start that
// reads the list early (before the window, which may never come) touches
// nothing; the board then finishes that save and comes up with it whole.
TEST_F(BoardSaves, AStartAfterASaveCutShortComesUpWithThatSaveWhole) {
  WriteFile("config.txt", "1\n2\n0\n");
  WriteFile("se_list.txt", "old.wav\n");
  Loadable("old.wav");
  Loadable("new.wav");
  ASSERT_TRUE(MakeFolder(folder_ + "/se_list.txt.new"));
  SavedFile files[] = {{kConfigFileName, "10.000000\n20.000000\n1\n", false},
                       {kSlotListFileName, "new.wav\n", false}};
  ASSERT_FALSE(WriteBoardSave(folder_, files, 2).written);
  RemoveTestFolder(folder_ + "/se_list.txt.new");
  ASSERT_EQ(ReadFile("se_list.txt"), "old.wav\n") << "new settings, old list";

  PrefetchBoardSounds();
  EXPECT_TRUE(fake.prefetches.empty());
  EXPECT_EQ(ReadFile("se_list.txt"), "old.wav\n");
  EXPECT_TRUE(FileExists(kSaveJournalName));

  StartBoard();
  EXPECT_EQ(board_->mainVolume, 10.0f);
  EXPECT_STREQ(board_->slots[0]->listName, "new.wav");
  EXPECT_NE(HandleOf(1), -1);
  EXPECT_FALSE(FileExists(kSaveJournalName));
}

TEST_F(BoardSaves, WhatADropCouldNotPlaceIsSaid) {
  StartBoard();
  fake.loadablePaths.insert("/in/a.wav");
  // Slot 19 of page 1: a.wav there, notes.txt refused, c.wav past the page.
  FakeDrop(SlotCentreX(19), SlotCentreY(19), {"/in/a.wav", "/in/notes.txt", "/in/c.wav"});
  Frame(100, 700, 0);
  EXPECT_NE(HandleOf(19), -1);
  ASSERT_NE(BoardNoticeText(NoticeTopic::kDrop), nullptr);
  const std::string said = BoardNoticeText(NoticeTopic::kDrop);
  EXPECT_NE(said.find("notes.txt"), std::string::npos) << said;
  EXPECT_NE(said.find("1 件"), std::string::npos) << said;
  // It goes after a few seconds.
  fake.now += kNoticeFewSeconds + 1;
  EXPECT_EQ(BoardNoticeText(NoticeTopic::kDrop), nullptr);
}

TEST_F(BoardSaves, ListedSoundsThatDoNotLoadAreSaidWithTheirName) {
  WriteFile("se_list.txt", "gone.wav\nno_sound\nalso_gone.ogg\n");
  StartBoard();
  ASSERT_NE(BoardNoticeText(NoticeTopic::kListedSounds), nullptr);
  EXPECT_STREQ(BoardNoticeText(NoticeTopic::kListedSounds), "読み込めない音: gone.wav ほか 1 件");
}

// Without a sound device nothing loads: choosing a slot's own file again
// must not erase its name from the list.
TEST_F(BoardSaves, WithoutASoundDeviceAnOwnFileChosenAgainKeepsItsName) {
  WriteFile("se_list.txt", "bell.wav\n");
  StartBoard();
  ASSERT_EQ(HandleOf(1), -1);
  ReplaceSlotSound(board_->slots[0], "se/bell.wav", SlotLookOf(board_), board_->mainVolume);
  EXPECT_STREQ(board_->slots[0]->listName, "bell.wav");
  ASSERT_TRUE(SaveBoardFiles(board_));
  EXPECT_EQ(ReadFile("se_list.txt").substr(0, 9), "bell.wav\n");
}

}  // namespace

// The show lock on the fake platform: each slip it guards against, with
// the lock on and off, on the fake clock.
#include "board/show_lock.h"

#include "board/window_keys.h"
#include "board_fixture.h"
#include "slots/board_notice.h"
#include "slots/slot.h"

namespace {

class Lock : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    WriteFile("se_list.txt", "s.wav\nt.wav\n");
    Loadable("s.wav");
    Loadable("t.wav");
    fake.dialogAnswer = std::nullopt;
    StartBoard();
    fake.now = 10000;
    Frame(600, 700, 0);
  }
  bool Playing(int number) const { return fake.sounds[HandleOf(number)].playing; }
  bool EscapePress() {
    fake.keysHeld = {kKeyEscape};
    const bool ends = EscapeEndsBoard(board_);
    Frame(600, 700, 0);
    fake.keysHeld.clear();
    EXPECT_FALSE(EscapeEndsBoard(board_));
    Frame(600, 700, 0);
    return ends;
  }
  bool CloseAsked() {
    fake.pumpResult = -1;
    const bool ends = CloseEndsBoard(board_);
    Frame(600, 700, 0);
    return ends;
  }
  bool TextDrawn(const std::string& text) const {
    for (const DrawCall& d : fake.draws) {
      if (d.kind == DrawKind::Text && d.text == text) return true;
    }
    return false;
  }
};

TEST_F(Lock, EachGuardedActionWithTheLockOnAndOff) {
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "unlocked");
    SetShowLock(board_, locked);
    fake.now += 10000;

    // A right click on blank space stops every sound, or nothing.
    Click(SlotCentreX(1), SlotCentreY(1));
    ASSERT_TRUE(Playing(1));
    RightClick(600, 700);
    EXPECT_EQ(Playing(1), locked);

    // A right click on a button stops every sound and opens the dialog.
    fake.now += 1000;
    if (!Playing(1)) Click(SlotCentreX(1), SlotCentreY(1));
    fake.dialogs.clear();
    RightClick(SlotCentreX(2), SlotCentreY(2));
    EXPECT_EQ(Playing(1), locked);
    EXPECT_EQ(fake.dialogs.size(), locked ? 0u : 1u);
    StopAllSounds(board_);

    // A double click on a button: started and stopped, or only started.
    fake.now += 1000;
    Click(SlotCentreX(2), SlotCentreY(2));
    fake.now += 120;
    Click(SlotCentreX(2), SlotCentreY(2));
    EXPECT_EQ(Playing(2), locked);
    StopAllSounds(board_);

    // Escape and the close end the board at once, or ask first.
    fake.now += 10000;
    EXPECT_EQ(EscapePress(), !locked);
    fake.now += 10000;
    fake.closeRefusals = 0;
    EXPECT_EQ(CloseAsked(), !locked);
    EXPECT_EQ(fake.closeRefusals, locked ? 1 : 0);
  }
}

TEST_F(Lock, ASecondClickOnTheSameButtonIsIgnoredForAQuarterSecond) {
  SetShowLock(board_, true);
  const struct {
    long long gap;  // after the click before, milliseconds
    int slot;
    bool playingAfter;
  } clicks[] = {
      {0, 1, true},    // starts
      {249, 1, true},  // too soon: ignored
      {1, 1, false},   // 250 after the first: stops
      {100, 2, true},  // another button at once
      {100, 1, true},  // and back: the last click was on button 2
      {249, 1, true},  // ignored
      {2000, 1, false},
  };
  for (const auto& c : clicks) {
    fake.now += c.gap;
    Click(SlotCentreX(c.slot), SlotCentreY(c.slot));
    EXPECT_EQ(Playing(c.slot), c.playingAfter) << "slot " << c.slot << " after " << c.gap;
  }
  // The same with the lock off: each click counts.
  SetShowLock(board_, false);
  Click(SlotCentreX(1), SlotCentreY(1));
  Click(SlotCentreX(1), SlotCentreY(1));
  EXPECT_FALSE(Playing(1));
}

TEST_F(Lock, EscapeAndTheCloseNeedASecondAskWithinTwoSeconds) {
  SetShowLock(board_, true);
  EXPECT_FALSE(EscapePress());
  EXPECT_TRUE(TextDrawn("終了するには2秒以内にもう一度 Esc"));
  fake.now += 2000;
  EXPECT_TRUE(EscapePress()) << "2 s after the first";

  fake.now += 5000;
  EXPECT_FALSE(EscapePress());
  fake.now += 2001;
  Frame(600, 700, 0);
  EXPECT_FALSE(TextDrawn("終了するには2秒以内にもう一度 Esc")) << "the notice goes with its time";
  EXPECT_FALSE(EscapePress()) << "too late: it asks again";
  fake.now += 1500;
  EXPECT_TRUE(EscapePress());

  // A held Escape asks once.
  fake.now += 5000;
  fake.keysHeld = {kKeyEscape};
  for (int i = 0; i < 10; ++i) {
    fake.now += 100;
    EXPECT_FALSE(EscapeEndsBoard(board_));
  }
  fake.keysHeld.clear();
  EscapeEndsBoard(board_);

  // The close: refused once, the second within 2 s ends it; Escape and a
  // close are no pair.
  fake.now += 5000;
  EXPECT_FALSE(CloseAsked());
  EXPECT_EQ(fake.pumpResult, 0) << "the window stays";
  EXPECT_TRUE(TextDrawn("終了するには2秒以内にもう一度閉じる"));
  fake.now += 500;
  EXPECT_TRUE(CloseAsked());
  fake.now += 5000;
  EXPECT_FALSE(CloseAsked());
  fake.now += 500;
  EXPECT_FALSE(EscapePress());
  fake.now += 500;
  EXPECT_TRUE(EscapePress());
}

TEST_F(Lock, AnEndTheSystemAsksForIsNeverRefused) {
  SetShowLock(board_, true);
  fake.systemEnd = true;
  EXPECT_TRUE(CloseAsked());
}

TEST_F(Lock, CtrlLSwitchesItAndItsMarkShowsWhileItIsOn) {
  EXPECT_FALSE(board_->showLock) << "off at first";
  EXPECT_FALSE(TextDrawn("ロック中"));
  fake.keysHeld = {kKeyL};
  Frame(600, 700, 0);
  EXPECT_FALSE(board_->showLock) << "L alone is no lock key";
  fake.keysHeld.clear();
  Frame(600, 700, 0);
  fake.keysHeld = {kKeyLeftCtrl, kKeyL};
  for (int i = 0; i < 3; ++i) Frame(600, 700, 0);
  EXPECT_TRUE(board_->showLock) << "held: once";
  EXPECT_TRUE(TextDrawn("ロック中"));
  fake.keysHeld.clear();
  Frame(600, 700, 0);
  fake.keysHeld = {kKeyRightCtrl, kKeyL};
  Frame(600, 700, 0);
  EXPECT_FALSE(board_->showLock);
  fake.keysHeld.clear();
  Frame(600, 700, 0);
  EXPECT_FALSE(TextDrawn("ロック中"));
}

}  // namespace

// A file dropped on a button while the lock is on is refused with a word on
// the board, and the button keeps its sound; the same drop with the lock
// off is placed. A drop on blank space says nothing either way.
TEST_F(Lock, ADropOnAButtonIsRefusedWhileLocked) {
  fake.loadablePaths.insert("/in/new.wav");
  const int before = HandleOf(1);
  ASSERT_NE(before, -1);
  SetShowLock(board_, true);
  FakeDrop(600, 700, {"/in/new.wav"});
  Frame(600, 700, 0);
  EXPECT_EQ(BoardNoticeText(NoticeTopic::kDrop), nullptr) << "not on a button";
  for (int slot : {1, 3}) {
    FakeDrop(SlotCentreX(slot), SlotCentreY(slot), {"/in/new.wav", "/in/new.wav"});
    Frame(600, 700, 0);
    ASSERT_NE(BoardNoticeText(NoticeTopic::kDrop), nullptr) << "slot " << slot;
    EXPECT_STREQ(BoardNoticeText(NoticeTopic::kDrop), "ロック中は割り当てできません");
  }
  EXPECT_EQ(HandleOf(1), before);
  EXPECT_STREQ(board_->slots[0]->listName, "s.wav");
  EXPECT_EQ(HandleOf(3), -1) << "an empty button stays empty";
  EXPECT_EQ(HandleOf(4), -1);
  EXPECT_TRUE(TextDrawn("ロック中は割り当てできません"));

  // Nothing waits for the lock to go: the refused drop is not placed later.
  SetShowLock(board_, false);
  Frame(600, 700, 0);
  EXPECT_EQ(HandleOf(3), -1);
  FakeDrop(SlotCentreX(3), SlotCentreY(3), {"/in/new.wav"});
  Frame(600, 700, 0);
  EXPECT_NE(HandleOf(3), -1);
}

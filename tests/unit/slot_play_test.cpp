// What a click on a slot does, how a slot is drawn, and the right-click
// assignment through the file dialog.
#include <algorithm>

#include "board_fixture.h"
#include "slots/board_notice.h"
#include "slots/slot.h"

namespace {

// Drives a whole board through simulated pointer frames and checks the result in two places: the
// board's own records (repeatArmed, hovered, slot names) and the fake platform's logs of sounds,
// draws and dialogs. SetUp writes the slot list and marks its files as loadable before StartBoard,
// because the board reads both while starting. Click, RightClick and Frame then carry the input,
// and the lookups below turn a slot number or a screen position into the fake's record to compare.
// Slot numbers count from 1, while board_->slots counts from 0, so slot 3 is slots[2].
class SlotPlay : public BoardTest {
 protected:
  // Slots 1, 2 and 5 hold sounds; the rest are empty.
  void SetUp() override {
    BoardTest::SetUp();
    WriteFile("se_list.txt", "one.wav\ntwo.ogg\nno_sound\n\nfive.mp3\n");
    Loadable("one.wav");
    Loadable("two.ogg");
    Loadable("five.mp3");
    StartBoard();
  }
  // The slot must hold a sound: an empty slot's handle is -1, which is no index into fake.sounds.
  FakeSound& SoundOf(int number) { return fake.sounds[HandleOf(number)]; }
  // Matches all four edges exactly and returns the first hit. The pointer leads into fake.draws,
  // so use it before running another frame.
  const DrawCall* FindRect(int x1, int y1, int x2, int y2) const {
    for (const DrawCall& d : fake.draws) {
      if (d.kind == DrawKind::Rect && d.x1 == x1 && d.y1 == y1 && d.x2 == x2 && d.y2 == y2) {
        return &d;
      }
    }
    return nullptr;
  }
  const DrawCall* FindText(const std::string& text) const {
    for (const DrawCall& d : fake.draws) {
      // The target test passes over text rendered into an image, so a name that exists only as a
      // prepared image does not count as text on screen.
      if (d.kind == DrawKind::Text && d.text == text && d.target == kBackBuffer) return &d;
    }
    return nullptr;
  }
};

TEST_F(SlotPlay, PressModeClickStartsStopsAndStartsAgain) {
  Click(SlotCentreX(1), SlotCentreY(1));
  EXPECT_TRUE(SoundOf(1).playing);
  EXPECT_FALSE(SoundOf(1).looped);
  Click(SlotCentreX(1), SlotCentreY(1));
  EXPECT_FALSE(SoundOf(1).playing);
  Click(SlotCentreX(1), SlotCentreY(1));
  EXPECT_TRUE(SoundOf(1).playing);
  EXPECT_EQ(SoundOf(1).starts, 2);
  EXPECT_EQ(SoundOf(1).stops, 1);
}

// Each row presses at one place, holds, and releases at another. In the third row the press is on
// slot 1 and the release on slot 2, and release mode must start slot 2 alone.
TEST_F(SlotPlay, TriggeringTable) {
  struct Case {
    const char* what;
    int playMode;
    bool armRepeat;
    int pressOn, releaseOn;  // slot numbers (0: a gap)
    int heldFrames;
    int expectPlaying;  // slot number playing afterwards, 0: none
    bool expectLooped;
    unsigned expectRepeat;
  } cases[] = {
      {"press mode starts on the press", 1, false, 1, 1, 1, 1, false, 0},
      {"held button triggers once", 1, false, 1, 1, 30, 1, false, 0},
      {"release mode starts the slot under the release", 0, false, 1, 2, 1, 2, false, 0},
      {"repeat makes the next start loop and is used up", 1, true, 5, 5, 1, 5, true, 0},
      {"repeat on an empty slot is used up, nothing plays", 1, true, 3, 3, 1, 0, false, 0},
      {"a click on a gap leaves repeat armed", 1, true, 0, 0, 1, 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one board. The first row leaves slot 1 playing, so without this stop the
    // second row's press would silence it instead of starting it.
    StopAllSounds(board_);
    board_->playMode = c.playMode;
    board_->repeatArmed = c.armRepeat ? 1 : 0;
    // Slot 1 ends at x 200 and slot 2 begins at 230, so 215 lies between them.
    const int gapX = 215, gapY = 100;
    const int px = c.pressOn ? SlotCentreX(c.pressOn) : gapX;
    const int py = c.pressOn ? SlotCentreY(c.pressOn) : gapY;
    const int rx = c.releaseOn ? SlotCentreX(c.releaseOn) : gapX;
    const int ry = c.releaseOn ? SlotCentreY(c.releaseOn) : gapY;
    // The button stays down for all these frames, so just the first is a new press. If each of 30
    // frames toggled the slot, it would end up silent.
    for (int i = 0; i < c.heldFrames; ++i) Frame(px, py, kMouseLeft);
    Frame(rx, ry, 0);
    EXPECT_EQ(FakePlayingCount(), c.expectPlaying ? 1 : 0);
    if (c.expectPlaying) {
      EXPECT_TRUE(SoundOf(c.expectPlaying).playing);
      EXPECT_EQ(SoundOf(c.expectPlaying).looped, c.expectLooped);
      // The counters run on from row to row, so the difference is checked and not the totals: slot
      // 1 has 1 start after the first row, then 2 starts and 1 stop after the second.
      EXPECT_EQ(SoundOf(c.expectPlaying).starts - SoundOf(c.expectPlaying).stops, 1)
          << "started exactly once more than stopped";
    }
    EXPECT_EQ(board_->repeatArmed, c.expectRepeat);
  }
}

TEST_F(SlotPlay, StoppingAPlayingSlotClearsRepeatAndOtherSlotsPlayOn) {
  Click(SlotCentreX(1), SlotCentreY(1));
  Click(SlotCentreX(2), SlotCentreY(2));
  EXPECT_EQ(FakePlayingCount(), 2);
  // Armed only after both sounds run, so neither start can use it up; the click that stops slot 1
  // has to clear it.
  board_->repeatArmed = 1;
  Click(SlotCentreX(1), SlotCentreY(1));
  EXPECT_FALSE(SoundOf(1).playing);
  EXPECT_TRUE(SoundOf(2).playing);
  EXPECT_EQ(board_->repeatArmed, 0u);
}

// The click has to go by whether the sound still plays, not by an earlier start. Otherwise the
// second click would count as a stop and starts would stay at 1.
TEST_F(SlotPlay, SoundThatEndedStartsAgainOnNextClick) {
  Click(SlotCentreX(1), SlotCentreY(1));
  SoundOf(1).playing = false;  // played to its end
  Click(SlotCentreX(1), SlotCentreY(1));
  EXPECT_TRUE(SoundOf(1).playing);
  EXPECT_EQ(SoundOf(1).starts, 2);
}

TEST_F(SlotPlay, HitTestIncludesRightAndBottomEdges) {
  struct Case {
    int x, y;
    bool hit;
  } cases[] = {{30, 30, true},    {200, 173, true}, {201, 100, false},
               {100, 174, false}, {29, 100, false}, {100, 29, false}};
  for (const Case& c : cases) {
    // The first two points both hit slot 1. Without the stop, the click at (200, 173) would end
    // the sound begun at (30, 30) and look like a miss.
    StopAllSounds(board_);
    Click(c.x, c.y);
    EXPECT_EQ(SoundOf(1).playing, c.hit) << c.x << "," << c.y;
    EXPECT_EQ(board_->slots[0]->hovered, c.hit ? 1 : 0);
  }
}

TEST_F(SlotPlay, SlotsAreDrawnByState) {
  Click(SlotCentreX(1), SlotCentreY(1));
  // Moves the pointer off the slots, so the frame examined shows the playing state without any
  // hover.
  Frame(0, 0, 0);
  const DrawCall* playing = FindRect(30, 30, 200, 173);
  const DrawCall* idle = FindRect(230, 30, 400, 173);
  const DrawCall* empty = FindRect(430, 30, 600, 173);
  ASSERT_TRUE(playing && idle && empty);
  EXPECT_EQ(playing->colour, MakeColour(255, 0, 0));
  EXPECT_EQ(idle->colour, MakeColour(0, 255, 0));
  EXPECT_EQ(empty->colour, MakeColour(255, 0, 255));
  // A loaded slot shows its name image under the number; an empty one only
  // its number. (The images of the marks below the name, the countdown's
  // characters among them, are counted apart.)
  int images = 0;
  for (const DrawCall& d : fake.draws) {
    if (d.kind != DrawKind::Image) continue;
    bool mark = false;
    for (const SoundSlot* slot : board_->slots) {
      if (slot->marks.made == 0) continue;
      // For an image draw, d.font carries the image's handle, which is how a mark is told from a
      // name image.
      mark = mark || d.font == slot->marks.countdownImage || d.font == slot->marks.stateImage ||
             d.font == slot->marks.levelImage;
    }
    for (int k = 0; k < board_->countdownGlyphs.count; ++k) {
      mark = mark || d.font == board_->countdownGlyphs.images[k];
    }
    if (mark) continue;
    ++images;
    EXPECT_EQ(d.filled, 1) << "drawn with transparency";
  }
  // One name image each for slots 1, 2 and 5.
  EXPECT_EQ(images, 3);
  const DrawCall* number = FindText("3");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->x1, 430);
  EXPECT_EQ(number->y1, 30);
  // Page 1 holds slots 1 to 20, so 21 must not appear.
  EXPECT_TRUE(FindText("20") != nullptr && FindText("21") == nullptr);
}

TEST_F(SlotPlay, HoverShowsHaloAndFullNameCentredAtTop) {
  Frame(SlotCentreX(2), SlotCentreY(2), 0);
  // Slot 2's box, 230,30 to 400,173, widened by 10 on each side.
  const DrawCall* halo = FindRect(220, 20, 410, 183);
  ASSERT_NE(halo, nullptr);
  EXPECT_EQ(halo->colour, MakeColour(0, 0, 255));
  const DrawCall* name = FindText("two");
  ASSERT_NE(name, nullptr);
  // 625, the left edge that centres a text 30 wide in a width of 1280.
  EXPECT_EQ(name->x1, (1280 - 30) / 2);
  EXPECT_EQ(name->y1, 1);
  // The halo comes before the slot's own box.
  const auto haloAt = std::find_if(fake.draws.begin(), fake.draws.end(),
                                   [&](const DrawCall& d) { return &d == halo; });
  const auto boxAt = std::find_if(fake.draws.begin(), fake.draws.end(), [](const DrawCall& d) {
    return d.kind == DrawKind::Rect && d.x1 == 230 && d.y1 == 30;
  });
  // Draws are logged in order, and a filled halo drawn after the box it encloses would cover it.
  EXPECT_LT(haloAt, boxAt);
}

TEST_F(SlotPlay, HoverFlagsFollowAPageChangeInTheSameFrame) {
  Frame(SlotCentreX(1), SlotCentreY(1), 0);
  ASSERT_EQ(board_->slots[0]->hovered, 1);
  board_->slots[20]->hovered = 1;  // stale flag from an earlier visit
  // The press on next page turns the page before the flags are set, so the
  // flags of this frame are page 2's.
  Frame(1100, 130, kMouseLeft);
  EXPECT_EQ(board_->pageIndex, 1);
  // slots[20] is page 2's first slot. The pointer is at x 1100, off the slots, so the stale flag
  // is cleared.
  EXPECT_EQ(board_->slots[20]->hovered, 0);
  EXPECT_EQ(board_->slots[0]->hovered, 1) << "other pages keep their flag";
  EXPECT_NE(FindText("21"), nullptr);
  EXPECT_EQ(FindText("1"), nullptr);
}

using SlotAssign = SlotPlay;

// Unlike a left click on a gap, a right click there silences the board, yet both leave repeat
// armed. SlotAssign is an alias, so these tests run on the same fixture under their own suite
// name.
TEST_F(SlotAssign, RightClickOnGapStopsEverythingAndOpensNothing) {
  Click(SlotCentreX(1), SlotCentreY(1));
  board_->repeatArmed = 1;
  RightClick(215, 100);
  EXPECT_EQ(FakePlayingCount(), 0);
  EXPECT_TRUE(fake.dialogs.empty());
  EXPECT_EQ(board_->repeatArmed, 1u);
}

// No answer is set for the dialog, which counts as a cancel.
TEST_F(SlotAssign, DialogRecordAndCancelKeepsTheSound) {
  Click(SlotCentreX(1), SlotCentreY(1));
  const int before = HandleOf(2);
  RightClick(SlotCentreX(2), SlotCentreY(2));
  ASSERT_EQ(fake.dialogs.size(), 1u);
  const FakeDialogCall& call = fake.dialogs[0];
  EXPECT_EQ(call.soundsPlaying, 0) << "every sound stops before the dialog opens";
  EXPECT_EQ(call.filter,
            "SEファイル(*.wav;*.mp3;*.ogg)|*.wav;*.mp3;*.ogg|Waveファイル(*.wav)|*.wav|"
            "MP3ファイル(*.mp3)|*.mp3|Oggファイル(*.ogg)|*.ogg|");
  EXPECT_EQ(call.customFilter, "Before files|*.*|");
  EXPECT_EQ(call.initialDir, "se");
  EXPECT_EQ(call.initialFile, "");
  EXPECT_EQ(call.flags, 0x1804u);
  EXPECT_EQ(call.filterIndex, 0u);
  // The size of the record as this system lays it out: 88 bytes on 32-bit
  // Windows, 152 on 64-bit systems, where a record that says 88 is refused.
  EXPECT_EQ(call.structSize, sizeof(OPENFILENAMEA));
  static_assert(sizeof(void*) != 8 || sizeof(OPENFILENAMEA) == 152, "the system's layout");
  EXPECT_EQ(HandleOf(2), before);
  EXPECT_STREQ(board_->slots[1]->displayName, "two");
}

TEST_F(SlotAssign, ChoicesLoadOrAreSaidAndThePathIsOfferedAgain) {
  fake.dialogAnswer = "/elsewhere/gong.ogg";
  fake.loadablePaths.insert("/elsewhere/gong.ogg");
  // Slot 3 is on page 1, so page 6's low volume must not reach it: its level is still 127.
  board_->page6Volume = 10.0f;
  RightClick(SlotCentreX(3), SlotCentreY(3));
  ASSERT_NE(HandleOf(3), -1);
  EXPECT_STREQ(board_->slots[2]->displayName, "gong");
  EXPECT_EQ(fake.sounds[HandleOf(3)].level, 127);

  // A file that does not load leaves the slot as it was, and says so.
  const int before = HandleOf(1);
  const std::string listed = board_->slots[0]->listName;
  fake.dialogAnswer = "/elsewhere/broken.ogg";
  RightClick(SlotCentreX(1), SlotCentreY(1));
  EXPECT_EQ(HandleOf(1), before);
  EXPECT_EQ(board_->slots[0]->listName, listed);
  ASSERT_NE(BoardNoticeText(NoticeTopic::kChosenFile), nullptr);
  EXPECT_STREQ(BoardNoticeText(NoticeTopic::kChosenFile), "読み込めません: broken.ogg");
  // The path remembered belongs to the board, not to a slot: slot 1's dialog offers the file
  // chosen for slot 3.
  EXPECT_EQ(fake.dialogs.back().initialFile, "/elsewhere/gong.ogg");
  // After the dialog the board folder is the current directory again.
  EXPECT_EQ(fake.directoryChanges.back(), folder_);
}

}  // namespace

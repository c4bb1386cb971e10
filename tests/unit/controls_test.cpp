// The control buttons and the level strips, against the fake platform.
#include "board/volume_strip.h"
#include "board_fixture.h"
#include "slots/slot.h"

namespace {

// A board with one sound in each place that matters: slot 1 on page 1 and slot 41 on page 3, both
// under the main level, and slot 101 on page 6 under its own. The list is written before
// StartBoard, which reads it. The finders search the draws of the latest frame, and what they
// return points into fake.draws, so it is to be used before the next Frame.
class Controls : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    std::string list;
    for (int i = 1; i <= 120; ++i) list += i == 1 || i == 41 || i == 101 ? "s.wav\n" : "no_sound\n";
    WriteFile("se_list.txt", list);
    Loadable("s.wav");
    StartBoard();
  }
  const DrawCall* FindText(const std::string& text) const {
    for (const DrawCall& d : fake.draws) {
      if (d.kind == DrawKind::Text && d.text == text) return &d;
    }
    return nullptr;
  }
  const DrawCall* FindRectAt(int x1, int y1) const {
    // Outlined rectangles are passed over, so the colour a test reads is that of the fill.
    for (const DrawCall& d : fake.draws) {
      if (d.kind == DrawKind::Rect && d.filled == 1 && d.x1 == x1 && d.y1 == y1) return &d;
    }
    return nullptr;
  }
  // One x serves all five buttons, being the middle of 1040 to 1160; each y lies inside its own
  // button.
  static constexpr int kNextX = 1100, kNextY = 130, kPrevY = 230;
  static constexpr int kRepeatY = 400, kModeY = 520, kStopY = 650;
};

TEST_F(Controls, PagesWrapBothWaysAndTheIndicatorFollows) {
  const int expected[] = {1, 2, 3, 4, 5, 0};
  for (int page : expected) {
    Click(kNextX, kNextY);
    EXPECT_EQ(board_->pageIndex, page);
  }
  Click(kNextX, kPrevY);
  EXPECT_EQ(board_->pageIndex, 5);
  const DrawCall* indicator = FindText("6/6 ページ");
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(indicator->x1, 1040 + (120 - board_->previousPageLabelWidth) / 2);
  EXPECT_EQ(indicator->y1, 30);
  // Held over the button: one page only.
  for (int i = 0; i < 10; ++i) Frame(kNextX, kNextY, kMouseLeft);
  // Only the first of the ten held frames turned the page, from 5 to 0. A turn on every frame
  // would end on page 3.
  EXPECT_EQ(board_->pageIndex, 0);
}

TEST_F(Controls, TogglesFlipAndShowTheirStateInTheSameFrame) {
  // Press and drawing share this one frame, so the state has to change before the button is drawn.
  Frame(kNextX, kRepeatY, kMouseLeft);
  EXPECT_EQ(board_->repeatArmed, 1u);
  const DrawCall* on = FindText("有効");
  ASSERT_NE(on, nullptr);
  EXPECT_EQ(on->x1, 1040 + (120 - 20) / 2);
  EXPECT_EQ(on->y1, 376 + (70 - 26) / 2);
  EXPECT_EQ(FindRectAt(1040, 376)->colour, MakeColour(255, 0, 0));
  // The halo is a larger filled rectangle that starts 10 px left of and above the button.
  EXPECT_EQ(FindRectAt(1030, 366)->colour, MakeColour(0, 0, 255)) << "hover halo";
  const DrawCall* caption = FindText("リピート");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->y1, 376 - 36);

  // A frame with the button up comes first, so that the next one counts as a new press.
  Frame(kNextX, kModeY, 0);
  Frame(kNextX, kModeY, kMouseLeft);
  EXPECT_EQ(board_->playMode, 0);
  EXPECT_NE(FindText("離す"), nullptr);
  EXPECT_EQ(FindRectAt(1040, 499)->colour, MakeColour(0, 255, 0));
  // Any value other than 1 becomes 1.
  board_->playMode = 7;
  // Flipping with a logical not would turn 7 and 9 into 0; the toggles compare with 1 instead.
  board_->repeatArmed = 9;
  Frame(kNextX, kModeY, 0);
  Frame(kNextX, kModeY, kMouseLeft);
  Frame(kNextX, kRepeatY, 0);
  Frame(kNextX, kRepeatY, kMouseLeft);
  EXPECT_EQ(board_->playMode, 1);
  EXPECT_EQ(board_->repeatArmed, 1u);
}

TEST_F(Controls, ButtonsActOnPressEvenInReleaseMode) {
  board_->playMode = 0;
  Frame(kNextX, kNextY, kMouseLeft);
  EXPECT_EQ(board_->pageIndex, 1);
  // The release of a click that switched the mode is over the button, not
  // a slot: nothing starts.
  board_->pageIndex = 0;
  // Page 1 is shown again because slot 1 has a sound there, so a slot started by mistake would be
  // counted below.
  Frame(kNextX, kModeY, 0);
  Frame(kNextX, kModeY, kMouseLeft);
  ASSERT_EQ(board_->playMode, 1);
  Frame(kNextX, kModeY, kMouseLeft);
  Frame(kNextX, kModeY, 0);
  EXPECT_EQ(FakePlayingCount(), 0);
}

TEST_F(Controls, StopAllSilencesEveryPageAndDisarmsRepeat) {
  // Slot 41 is on page 3 while page 1 is shown, so stopping the visible page alone would not be
  // enough.
  StartSound(HandleOf(41), kPlayLoop, 1);
  StartSound(HandleOf(1), kPlayOnce, 1);
  Click(kNextX, kRepeatY);
  ASSERT_EQ(board_->repeatArmed, 1u);
  Click(kNextX, kStopY);
  EXPECT_EQ(FakePlayingCount(), 0);
  EXPECT_EQ(board_->repeatArmed, 0u);
  EXPECT_NE(FindText("無効"), nullptr);
}

TEST(StripGeometry, LevelAndFillTop) {
  struct Case {
    float y;
    float level;
    int top;
  } cases[] = {{11, 100, 11},  {-40, 100, 11}, {12, 697.0f / 698 * 100, 12},
               {360, 50, 360}, {709, 0, 709},  {900, 0, 709}};
  for (const Case& c : cases) {
    // The strip runs from y 11 (100 %) to 709 (0 %), 698 px, and positions beyond are clamped. At
    // 360 the level is (709 - 360) / 698 = 50 %. Turning the level back into a y must give the
    // same pixel, so the fill's edge stays under the mouse.
    const float level = StripLevelAt(c.y);
    EXPECT_FLOAT_EQ(level, c.level) << c.y;
    EXPECT_EQ(StripFillTop(level), c.top) << c.y;
  }
}

TEST_F(Controls, StripDragsOnlyInsideItsZoneAndDimsOtherwise) {
  struct Case {
    int x, y, buttons;
    float level;
  } cases[] = {{1180, 100, kMouseLeft, 50.0f},  // left edge is outside
               {1181, 360, 0, 50.0f},           // not held
               {1181, 11, kMouseLeft, 100.0f}, {1280, 709, kMouseLeft, 0.0f},
               {1281, 360, kMouseLeft, 0.0f},  // right of the zone: unchanged
               {1250, 360, kMouseLeft, 50.0f}};
  // The cases run in order on one board, and one that changes nothing expects the level the case
  // before it left. The zone is x 1181 to 1280. The last case ends in a drag, whose draws are
  // counted next.
  for (const Case& c : cases) {
    Frame(c.x, c.y, c.buttons);
    EXPECT_FLOAT_EQ(board_->mainVolume, c.level) << c.x << "," << c.y;
  }
  // While dragged the strip draws opaque; otherwise between alpha 50 and 255.
  int blends = 0;
  for (const DrawCall& d : fake.draws) blends += d.kind == DrawKind::Blend ? 1 : 0;
  EXPECT_EQ(blends, 0);
  Frame(1250, 360, 0);
  std::vector<int> alphas;
  for (const DrawCall& d : fake.draws) {
    // For a blend call the fake keeps the alpha in filled. The 50 dims the strip and the 255
    // restores full opacity for what is drawn after it.
    if (d.kind == DrawKind::Blend) alphas.push_back(d.filled);
  }
  EXPECT_EQ(alphas, (std::vector<int>{50, 255}));
  const DrawCall* value = FindText("50");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->x1, 1180);
  EXPECT_EQ(value->y1, 360 - 13);
  EXPECT_EQ(fake.blendAlpha, 255);
}

TEST_F(Controls, EachStripSetsOnlyItsGroupEveryFrame) {
  Frame(1250, 360, kMouseLeft);  // main level 50 % on page 1
  Frame(1250, 360, 0);
  for (int i = 0; i < 5; ++i) Click(kNextX, kNextY);
  ASSERT_EQ(board_->pageIndex, 5);
  // Calls are counted because setting the same 50 % again would leave the level at 127 and go
  // unnoticed.
  const int mainCalls = fake.sounds[HandleOf(1)].volumeCalls;
  Frame(1250, 709, kMouseLeft);
  EXPECT_FLOAT_EQ(board_->page6Volume, 0.0f);
  EXPECT_FLOAT_EQ(board_->mainVolume, 50.0f);
  EXPECT_EQ(fake.sounds[HandleOf(101)].level, 0);
  EXPECT_EQ(fake.sounds[HandleOf(1)].level, 127);
  EXPECT_EQ(fake.sounds[HandleOf(1)].volumeCalls, mainCalls) << "page 6 strip leaves slots 1-100";
  const DrawCall* value = FindText("0");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->colour, MakeColour(0, 0, 192));
  // Back on page 1 in the same frame the main strip takes over.
  const int page6Calls = fake.sounds[HandleOf(101)].volumeCalls;
  Frame(kNextX, kNextY, 0);
  Frame(kNextX, kNextY, kMouseLeft);
  EXPECT_EQ(board_->pageIndex, 0);
  // The hover frame still sets page 6 once. In the press frame the page turns before the strip is
  // handled, so the main group is set instead; the other order would give two more calls here.
  EXPECT_EQ(fake.sounds[HandleOf(101)].volumeCalls, page6Calls + 1) << "frame before the turn";
  EXPECT_GT(fake.sounds[HandleOf(1)].volumeCalls, mainCalls);
}

}  // namespace

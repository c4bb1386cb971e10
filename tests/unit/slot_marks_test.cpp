// What a loaded button shows below its name: the time left of a playing
// sound and its bar, the loop and fade marks, the blinking warning of the
// last ten seconds, an idle sound's length and the button's own level; the
// texts drawn again only when they change; the wheel's level steps.
#include "slots/slot_marks.h"

#include <string>

#include "board/slot_levels.h"
#include "board_fixture.h"
#include "slots/slot.h"

namespace {

// Times are rounded up, so a sound with 1 ms left does not yet read zero. The form is chosen after
// rounding: 9900 gives "0:09.9", but 9901 would round to 10.0 and so reads "0:10". Minutes go on
// past 59 without hours, and a negative time gives empty text.
TEST(ShowTime, MinutesAndSecondsThenTenthsBelowTenSeconds) {
  struct Case {
    int milliseconds;
    const char* shown;
  };
  const Case cases[] = {{-1, ""},          {0, "0:00.0"},    {1, "0:00.1"},    {100, "0:00.1"},
                        {101, "0:00.2"},   {9900, "0:09.9"}, {9901, "0:10"},   {10000, "0:10"},
                        {10001, "0:11"},   {59999, "1:00"},  {187000, "3:07"}, {187001, "3:08"},
                        {3600000, "60:00"}};
  for (const Case& c : cases) {
    char text[kMarkTextLength];
    FormatShowTime(c.milliseconds, text, sizeof text);
    EXPECT_STREQ(text, c.shown) << c.milliseconds;
  }
}

// exact comes last here, though second in SoundTimes, so that the cases can leave it out; 0 marks
// an estimated length. A fadeLeft of -1 means no fade, a length of -1 an unknown one.
SoundTimes Times(int length, int playing, int looping, int position, int fadeLeft, int exact = 1) {
  return SoundTimes{length, exact, playing, looping, position, fadeLeft};
}

TEST(SlotMarks, WhatEachStateShows) {
  struct Case {
    const char* what;
    SoundTimes times;
    int levelDb;
    const char* countdown;
    const char* state;
    const char* level;
    int bar;
    int warning;
    int hidden;
  };
  // The bar is the time left in thousandths of the length, rounded down: 9200 of 120000 is 76.
  // During a fade it still follows the position, so 30000 of 120000 gives 750 while the countdown
  // shows the fade's 1400 ms. In the warning, the lower half of each second is hidden: 9600 is
  // shown, 9200 is not. A bar of -1 means none.
  const Case cases[] = {
      {"idle: its length", Times(187000, 0, 0, 0, -1), 0, "", "3:07", "", -1, 0, 0},
      {"idle, estimated", Times(187000, 0, 0, 0, -1, 0), 0, "", "約3:07", "", -1, 0, 0},
      {"idle short", Times(1500, 0, 0, 0, -1), -6, "", "0:01.5", "-6 dB", -1, 0, 0},
      {"playing: time left, full bar", Times(187000, 1, 0, 0, -1), 3, "3:07", "", "+3 dB", 1000, 0,
       0},
      {"half way", Times(120000, 1, 0, 60000, -1), 0, "1:00", "", "", 500, 0, 0},
      {"last ten seconds, shown half", Times(120000, 1, 0, 110400, -1), 0, "0:09.6", "", "", 80, 1,
       0},
      {"last ten seconds, hidden half", Times(120000, 1, 0, 110800, -1), 0, "0:09.2", "", "", 76, 1,
       1},
      {"looping: the pass's time left, no warning", Times(12000, 1, 1, 9000, -1), 0, "0:03.0",
       "ループ", "", 250, 0, 0},
      {"fading: the fade's time left", Times(120000, 1, 0, 30000, 1400), 0, "0:01.4", "フェード",
       "", 750, 0, 0},
      {"fading near the end: no warning", Times(120000, 1, 0, 115000, 900), 0, "0:00.9", "フェード",
       "", 41, 0, 0},
      {"position past the length", Times(5000, 1, 0, 6000, -1), 0, "0:00.0", "", "", 0, 1, 1},
      {"length not known", Times(-1, 1, 0, 3000, -1), 0, "", "", "", -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SlotMarks marks = ChooseSlotMarks(c.times, c.levelDb);
    EXPECT_STREQ(marks.countdown, c.countdown);
    EXPECT_STREQ(marks.state, c.state);
    EXPECT_STREQ(marks.level, c.level);
    EXPECT_EQ(marks.barPermille, c.bar);
    EXPECT_EQ(marks.warning, c.warning);
    EXPECT_EQ(marks.hidden, c.hidden);
  }
}

TEST(SlotLevel, WheelStepsStayWithinTheRange) {
  struct Case {
    int level, notches, expected;
  };
  // The range is -40 to 12, so three notches down from -39 stop at -40 rather than -42. Huge
  // counts either way must end at the limits too.
  const Case cases[] = {{0, 1, 1},     {0, -1, -1},           {11, 1, 12},
                        {12, 1, 12},   {-39, -3, -40},        {-40, -1, -40},
                        {0, 1000, 12}, {0, -2147483647, -40}, {5, 0, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(StepSlotLevel(c.level, c.notches), c.expected) << c.level << " " << c.notches;
  }
}

// Only slots 1 and 2 hold a sound, so a test can act on one, compare it with the untouched other,
// and use the rest as empty slots.
class SlotMarksBoard : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    std::string list;
    // The whole conditional is what gets appended: the sound for the first two lines, the
    // placeholder for the other 118.
    for (int i = 1; i <= 120; ++i) list += i == 1 || i == 2 ? "s.wav\n" : "no_sound\n";
    WriteFile("se_list.txt", list);
    Loadable("s.wav");
    StartBoard();
  }
  // Looked up afresh on each call, so it follows a slot that has been given a new sound. The slot
  // must hold one, since an empty slot's handle is -1.
  FakeSound& SoundOf(int number) { return fake.sounds[HandleOf(number)]; }
  const SoundSlot& Slot(int number) const { return *board_->slots[number - 1]; }
  // The texts the image holds now.
  static std::string TextOf(int image) {
    std::string text;
    for (const std::string& part : fake.images[image].texts) text += part;
    return text;
  }
  // The countdown the last frame drew on the slot, from the glyph strip's
  // images, and the x of its first character.
  std::string Countdown(int number, int* left = nullptr) const {
    const ButtonRect& r = Slot(number).rect;
    std::string text;
    for (const DrawCall& d : fake.draws) {
      // The countdown is known by its row, 46 below the slot's top, and by a start within the
      // slot's width. Its characters are joined in the order they were drawn.
      if (d.kind != DrawKind::Image || d.target != kBackBuffer || d.y1 != r.y1 + 46) continue;
      if (d.x1 < r.x1 || d.x1 >= r.x2) continue;
      // Set at the first character only; with no countdown drawn, the caller's value stays as it
      // was.
      if (text.empty() && left != nullptr) *left = d.x1;
      text += TextOf(d.font);
    }
    return text;
  }
  // Whether the last frame drew the image.
  static bool Drawn(int image) {
    for (const DrawCall& d : fake.draws) {
      if (d.kind == DrawKind::Image && d.font == image) return true;
    }
    return false;
  }
  // Filled rects the last frame drew at the bottom of slot 1: the bar.
  static int BarRects() {
    int count = 0;
    for (const DrawCall& d : fake.draws) {
      // Track and bar share the left edge 30 and the bottom 173 and differ only in width, so a
      // shown bar counts 2 and a hidden one 0.
      if (d.kind == DrawKind::Rect && d.filled == 1 && d.x1 == 30 && d.y2 == 173 &&
          d.y1 == 173 - kBarHeight && d.target == kBackBuffer) {
        ++count;
      }
    }
    return count;
  }
  void Wheel(int number, int notches) {
    fake.wheel = notches;
    Frame(SlotCentreX(number), SlotCentreY(number), 0);
    // Set back so that later frames do not turn the level again.
    fake.wheel = 0;
  }
};

TEST_F(SlotMarksBoard, APlayingSoundShowsItsTimeLeftAndABarThatEmpties) {
  SoundOf(1).lengthMs = 200000;
  Click(SlotCentreX(1), SlotCentreY(1));
  ASSERT_TRUE(SoundOf(1).playing);
  SoundOf(1).positionMs = 50000;
  fake.draws.clear();
  Frame(0, 0, 0);
  int left = 0;
  // 200 s less 50 s played leaves 150 s.
  EXPECT_EQ(Countdown(1, &left), "2:30");
  // Four characters of 10 in a slot 170 wide leave 130, half of it on each side, so the text
  // starts at 30 + 65 = 95.
  EXPECT_EQ(left, 30 + (170 - 4 * 10) / 2) << "centred (the fake's characters are 10 wide)";
  EXPECT_EQ(BarRects(), 2) << "track and bar";
  bool barAtThreeQuarters = false;
  for (const DrawCall& d : fake.draws) {
    // 150 of 200 s is 750 thousandths; of the 170 width that is 127.5, cut to 127.
    barAtThreeQuarters = barAtThreeQuarters || (d.kind == DrawKind::Rect && d.x1 == 30 &&
                                                d.x2 == 30 + 127 && d.y2 == 173);
  }
  EXPECT_TRUE(barAtThreeQuarters);
  // Slot 2 is idle: its length in small text, no countdown, no bar.
  EXPECT_EQ(TextOf(Slot(2).marks.stateImage), "1:00");
  EXPECT_TRUE(Drawn(Slot(2).marks.stateImage));
  EXPECT_FALSE(Drawn(Slot(2).marks.countdownImage));
  EXPECT_EQ(Countdown(2), "");
}

// Moves the position by hand through both halves of a second in the warning, while the render
// count shows whether any mark image was drawn anew.
TEST_F(SlotMarksBoard, TheLastTenSecondsBlinkAndTheTextIsDrawnOnlyWhenItChanges) {
  SoundOf(1).lengthMs = 60000;
  Click(SlotCentreX(1), SlotCentreY(1));
  SoundOf(1).positionMs = 50400;  // 9.6 s left: shown
  Frame(0, 0, 0);
  // Taken after the first frame in this state, when the marks have already been drawn once.
  const int renders = Slot(1).marks.renders;
  fake.draws.clear();
  Frame(0, 0, 0);
  Frame(0, 0, 0);
  EXPECT_EQ(Slot(1).marks.renders, renders) << "nothing drawn again while nothing changed";
  const SlotMarkImages& images = Slot(1).marks;
  for (const DrawCall& d : fake.draws) {
    const bool intoMarks = d.target == images.countdownImage || d.target == images.stateImage ||
                           d.target == images.levelImage;
    EXPECT_FALSE(intoMarks) << "nothing drawn into the mark images: " << d.text;
  }
  EXPECT_EQ(Countdown(1), "0:09.6");
  // Another tenth within the shown half, so the countdown changes without the blink hiding it.
  SoundOf(1).positionMs = 50300;  // 9.7 s left: shown, another countdown
  Frame(0, 0, 0);
  EXPECT_EQ(Countdown(1), "0:09.7");
  EXPECT_EQ(Slot(1).marks.renders, renders) << "a new countdown is drawn into no image";
  SoundOf(1).positionMs = 50800;  // 9.2 s left: hidden half of the second
  fake.draws.clear();
  Frame(0, 0, 0);
  EXPECT_EQ(Countdown(1), "");
  EXPECT_FALSE(Drawn(Slot(1).marks.countdownImage));
  // Track and bar blink away together with the countdown.
  EXPECT_EQ(BarRects(), 0);
  // The slot's own fill, number and name are drawn as ever.
  bool red = false;
  for (const DrawCall& d : fake.draws) {
    red = red || (d.kind == DrawKind::Rect && d.x1 == 30 && d.y1 == 30 && d.x2 == 200 &&
                  d.y2 == 173 && d.colour == MakeColour(255, 0, 0));
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(Drawn(Slot(1).nameImage));
}

TEST_F(SlotMarksBoard, LoopAndFadeAreShown) {
  // At 15 s of 20 only 5 s are left, which would warn in a sound played once; the loop alone must
  // prevent it.
  SoundOf(1).lengthMs = 20000;
  board_->repeatArmed = 1;
  Click(SlotCentreX(1), SlotCentreY(1));
  ASSERT_TRUE(SoundOf(1).looped);
  SoundOf(1).positionMs = 15000;
  Frame(0, 0, 0);
  EXPECT_EQ(TextOf(Slot(1).marks.stateImage), "ループ");
  EXPECT_EQ(Countdown(1), "0:05.0") << "a loop does not warn";
  // Shift is held through the whole click, press and release, so it counts in either play mode.
  fake.keysHeld.insert(kKeyLeftShift);
  Click(SlotCentreX(1), SlotCentreY(1));
  fake.keysHeld.clear();
  ASSERT_EQ(SoundOf(1).fades, 1);
  // The fade's time is set to differ from the 5 s left of the pass, so the countdown shows which
  // of the two it follows.
  SoundOf(1).fadeLeftMs = 1300;
  Frame(0, 0, 0);
  EXPECT_EQ(TextOf(Slot(1).marks.stateImage), "フェード");
  EXPECT_EQ(Countdown(1), "0:01.3");
}

TEST_F(SlotMarksBoard, TheWheelTurnsTheButtonsOwnLevelAndShowsIt) {
  Wheel(1, 3);
  EXPECT_EQ(Slot(1).levelDb, 3);
  EXPECT_DOUBLE_EQ(SoundOf(1).gainDb, 3.0);
  EXPECT_EQ(SoundOf(2).gainDb, 0.0) << "only the button under the mouse";
  // The name at the top says the level while it changes.
  bool shown = false;
  for (const DrawCall& d : fake.draws) {
    // The text at the top is told from the slots' own by its y of 1.
    shown = shown || (d.kind == DrawKind::Text && d.y1 == 1 && d.text == "s の音量 +3 dB");
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(TextOf(Slot(1).marks.levelImage), "+3 dB");
  // Heard at once on a playing sound, which goes on playing.
  Click(SlotCentreX(1), SlotCentreY(1));
  // From +3 five notches down give -2, and the playing sound takes the new gain without a restart.
  Wheel(1, -5);
  EXPECT_TRUE(SoundOf(1).playing);
  EXPECT_DOUBLE_EQ(SoundOf(1).gainDb, -2.0);
  Wheel(1, -100);
  EXPECT_EQ(Slot(1).levelDb, -40);
  Wheel(1, 100);
  EXPECT_EQ(Slot(1).levelDb, 12);
  EXPECT_DOUBLE_EQ(SoundOf(1).gainDb, 12.0);
  // Once the wheel rests, the top shows the plain name again.
  fake.now += kLevelShownMilliseconds;
  fake.draws.clear();
  // The mouse is still on the button but the wheel is not turned, so only the passed time can
  // bring the plain name back.
  Frame(SlotCentreX(1), SlotCentreY(1), 0);
  bool plain = false;
  for (const DrawCall& d : fake.draws) plain = plain || (d.y1 == 1 && d.text == "s");
  EXPECT_TRUE(plain);
  // Only the line at the top goes back; the button keeps showing its own level.
  EXPECT_EQ(TextOf(Slot(1).marks.levelImage), "+12 dB");
  // At 0 dB no level is shown.
  Wheel(1, -12);
  EXPECT_EQ(TextOf(Slot(1).marks.levelImage), "");
}

TEST_F(SlotMarksBoard, TheWheelOffALoadedButtonChangesNothing) {
  Wheel(3, 4);  // an empty slot
  fake.wheel = 4;
  // Slot 1 ends at x = 200, and y = 100 lies within its row, so only the x puts the mouse off the
  // buttons.
  Frame(215, 100, 0);  // the gap between slots 1 and 2
  fake.wheel = 0;
  for (int number = 1; number <= 120; ++number) EXPECT_EQ(Slot(number).levelDb, 0);
  EXPECT_EQ(board_->levelShownSlot, 0);
}

// The level goes with the sound, not with the button: a gain set for the old file must not carry
// over to the new one, in the slot or in what is heard.
TEST_F(SlotMarksBoard, ANewSoundOnTheButtonStartsAtZeroDecibels) {
  Wheel(1, 6);
  ASSERT_EQ(Slot(1).levelDb, 6);
  fake.loadablePaths.insert(folder_ + "/other.wav");
  WriteFile("other.wav", "x");
  FakeDrop(SlotCentreX(1), SlotCentreY(1), {folder_ + "/other.wav"});
  Frame(0, 0, 0);
  ASSERT_NE(HandleOf(1), -1);
  EXPECT_EQ(Slot(1).levelDb, 0);
  EXPECT_DOUBLE_EQ(SoundOf(1).gainDb, 0.0);
}

}  // namespace

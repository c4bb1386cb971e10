// Shift held while a sound is stopped: it fades out over two seconds, its
// slot stays red until the fade ends, and a click on a fading slot stops it
// at once.
#include "board_fixture.h"
#include "slots/slot.h"

namespace {

class FadeOut : public BoardTest {
 protected:
  // Slots 1, 2 and 41 (page 3) hold sounds.
  void SetUp() override {
    BoardTest::SetUp();
    std::string list;
    for (int i = 1; i <= 120; ++i) list += i == 1 || i == 2 || i == 41 ? "s.wav\n" : "no_sound\n";
    WriteFile("se_list.txt", list);
    Loadable("s.wav");
    StartBoard();
  }
  FakeSound& SoundOf(int number) { return fake.sounds[HandleOf(number)]; }
  void Shift(bool held, int key = kKeyLeftShift) {
    if (held) {
      fake.keysHeld.insert(key);
    } else {
      fake.keysHeld.erase(key);
    }
  }
  // The fill of slot 1 in the last frame drawn.
  Colour Slot1Fill() const {
    Colour fill = 0;
    for (const DrawCall& d : fake.draws) {
      if (d.kind == DrawKind::Rect && d.filled == 1 && d.x1 == 30 && d.y1 == 30 && d.x2 == 200) {
        fill = d.colour;
      }
    }
    return fill;
  }
  static constexpr int kStopX = 1100, kStopY = 650;
};

TEST_F(FadeOut, ShiftClickFadesAndTheSlotStaysRedUntilTheFadeEnds) {
  for (int shiftKey : {kKeyLeftShift, kKeyRightShift}) {
    SCOPED_TRACE(shiftKey);
    Click(SlotCentreX(1), SlotCentreY(1));
    ASSERT_TRUE(SoundOf(1).playing);
    const int fadesBefore = SoundOf(1).fades;
    Shift(true, shiftKey);
    Click(SlotCentreX(1), SlotCentreY(1));
    Shift(false, shiftKey);
    EXPECT_EQ(SoundOf(1).fades, fadesBefore + 1);
    EXPECT_EQ(SoundOf(1).fadeMilliseconds, 2000);
    EXPECT_EQ(SoundOf(1).stops, 0) << "not stopped at once";
    fake.draws.clear();
    Frame(0, 0, 0);
    EXPECT_EQ(Slot1Fill(), MakeColour(255, 0, 0)) << "red while fading";
    // The platform reports the fade over; the next click starts it again.
    SoundOf(1).playing = false;
    fake.draws.clear();
    Frame(0, 0, 0);
    EXPECT_EQ(Slot1Fill(), MakeColour(0, 255, 0));
    Click(SlotCentreX(1), SlotCentreY(1));
    EXPECT_TRUE(SoundOf(1).playing);
    EXPECT_EQ(SoundOf(1).fades, fadesBefore + 1);
    StopSound(HandleOf(1));
    SoundOf(1).stops = 0;
  }
}

// What a click does to a playing slot, by Shift and by whether it fades.
TEST_F(FadeOut, ClickOnAPlayingSlotTable) {
  const struct Case {
    const char* what;
    bool fading;  // faded by an earlier Shift click
    bool shift;
    int fades;  // FadeOutSound calls in all
    int stops;
    bool playing;
  } cases[] = {
      {"plain click stops", false, false, 0, 1, false},
      {"Shift click fades", false, true, 1, 0, true},
      {"click on a fading slot stops at once", true, false, 1, 1, false},
      {"Shift click on a fading slot stops at once too", true, true, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DestroyBoard(board_);
    ResetFake();
    Loadable("s.wav");
    StartBoard();
    board_->repeatArmed = 1;
    Click(SlotCentreX(1), SlotCentreY(1));
    ASSERT_TRUE(SoundOf(1).playing);
    ASSERT_TRUE(SoundOf(1).looped);
    board_->repeatArmed = 1;
    if (c.fading) {
      Shift(true);
      Click(SlotCentreX(1), SlotCentreY(1));
      Shift(false);
    }
    Shift(c.shift);
    Click(SlotCentreX(1), SlotCentreY(1));
    Shift(false);
    EXPECT_EQ(SoundOf(1).fades, c.fades);
    EXPECT_EQ(SoundOf(1).stops, c.stops);
    EXPECT_EQ(SoundOf(1).playing, c.playing);
    EXPECT_EQ(board_->repeatArmed, 0u) << "used up as by any stop";
    EXPECT_FALSE(SoundOf(2).playing);
  }
}

TEST_F(FadeOut, ShiftOnAnIdleSlotStartsItAsUsual) {
  Shift(true);
  Click(SlotCentreX(1), SlotCentreY(1));
  EXPECT_TRUE(SoundOf(1).playing);
  EXPECT_EQ(SoundOf(1).fades, 0);
}

TEST_F(FadeOut, ShiftStopAllFadesEveryPlayingSoundOnEveryPage) {
  StartSound(HandleOf(41), kPlayLoop, 1);
  Click(SlotCentreX(1), SlotCentreY(1));
  // Slot 2 already fades: it goes on fading, not starting a fade again.
  Click(SlotCentreX(2), SlotCentreY(2));
  Shift(true);
  Click(SlotCentreX(2), SlotCentreY(2));
  ASSERT_EQ(SoundOf(2).fades, 1);
  board_->repeatArmed = 1;
  Click(kStopX, kStopY);
  Shift(false);
  for (int number : {1, 2, 41}) {
    SCOPED_TRACE(number);
    EXPECT_TRUE(SoundOf(number).playing);
    EXPECT_EQ(SoundOf(number).fades, 1);
    EXPECT_EQ(SoundOf(number).fadeMilliseconds, 2000);
    EXPECT_EQ(SoundOf(number).stops, 0);
  }
  EXPECT_EQ(board_->repeatArmed, 0u);
  // A plain stop-all then stops the fading sounds at once.
  Click(kStopX, kStopY);
  EXPECT_EQ(FakePlayingCount(), 0);
  for (int number : {1, 2, 41}) EXPECT_EQ(SoundOf(number).stops, 1);
}

TEST_F(FadeOut, RightClickStopsAtOnceEvenWithShift) {
  Click(SlotCentreX(1), SlotCentreY(1));
  Shift(true);
  RightClick(215, 100);
  Shift(false);
  EXPECT_FALSE(SoundOf(1).playing);
  EXPECT_EQ(SoundOf(1).fades, 0);
  EXPECT_EQ(SoundOf(1).stops, 1);
}

}  // namespace

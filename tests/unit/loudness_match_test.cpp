// Loudness matched on request: each loaded file measured once, in the
// background, a few a frame; its figure kept while the file is unchanged;
// every sound brought to the matched loudness, its button's level on top.
#include "board/loudness_match.h"

#include <cmath>
#include <string>

#include "app/board_saves.h"
#include "board/slot_levels.h"
#include "board_fixture.h"
#include "slots/slot.h"

namespace {

TEST(MatchGain, ToTheMatchedLoudnessNeverRaisedPastThePeakCeiling) {
  struct Case {
    double lufs, peak, gain;
  };
  const Case cases[] = {
      {-16.0, -3.0, 0.0}, {-10.0, -0.5, -6.0}, {-30.0, -20.0, 14.0}, {-18.3, -2.1, 1.1},
      {-30.0, -1.5, 0.5}, {-20.0, 0.5, 0.0},   {-8.0, 2.0, -8.0},    {-HUGE_VAL, -HUGE_VAL, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(MatchGainDb(c.lufs, c.peak), c.gain, 1e-9) << c.lufs << " " << c.peak;
  }
}

class LoudnessMatch : public BoardTest {
 protected:
  // Slots 1-20 hold sounds: odd ones loud.wav, even ones quiet.wav.
  void SetUp() override {
    BoardTest::SetUp();
    std::string list;
    for (int i = 1; i <= 120; ++i) {
      list += i > 20 ? "no_sound\n" : i % 2 == 1 ? "loud.wav\n" : "quiet.wav\n";
    }
    WriteFile("se_list.txt", list);
    for (const char* name : {"loud.wav", "quiet.wav"}) {
      Loadable(name);
      fake.stamps["se/" + std::string(name)] = {1000, 1700000000};
    }
    fake.loudness["se/loud.wav"] = {-12.0, -9.0, 0, 0};
    fake.loudness["se/quiet.wav"] = {-32.0, -29.0, 0, 0};
    StartBoard();
  }
  FakeSound& SoundOf(int number) { return fake.sounds[HandleOf(number)]; }
  SoundSlot& Slot(int number) { return *board_->slots[number - 1]; }
};

TEST_F(LoudnessMatch, OffMeasuresNothingAndChangesNothing) {
  for (int i = 0; i < 5; ++i) Frame(0, 0, 0);
  EXPECT_TRUE(fake.loudnessRequests.empty());
  EXPECT_EQ(SoundOf(1).gainDb, 0.0);
}

TEST_F(LoudnessMatch, EachFileIsMeasuredOnceAFewAFrameAndPlaysAtTheMatchedLoudness) {
  board_->matchLoudness = 1;
  fake.loudnessHeld = true;
  Frame(0, 0, 0);
  EXPECT_EQ(fake.loudnessRequests.size(), static_cast<std::size_t>(kLoudnessChecksPerFrame));
  EXPECT_EQ(SoundOf(1).gainDb, 0.0) << "unchanged until measured";
  for (int i = 0; i < 3; ++i) Frame(0, 0, 0);
  EXPECT_EQ(fake.loudnessRequests.size(), 20u);
  fake.loudnessHeld = false;
  Frame(0, 0, 0);
  Frame(0, 0, 0);
  EXPECT_EQ(fake.loudnessRequests.size(), 20u) << "measured once";
  EXPECT_DOUBLE_EQ(SoundOf(1).gainDb, -4.0);
  EXPECT_DOUBLE_EQ(SoundOf(2).gainDb, 16.0);
  EXPECT_EQ(Slot(2).loudness.size, 1000);
  EXPECT_EQ(Slot(2).loudness.modified, 1700000000);
  // The button's own level on top.
  fake.wheel = 3;
  Frame(SlotCentreX(2), SlotCentreY(2), 0);
  fake.wheel = 0;
  EXPECT_DOUBLE_EQ(SoundOf(2).gainDb, 19.0);
  // Off again: only the button's level.
  board_->matchLoudness = 0;
  Frame(0, 0, 0);
  EXPECT_DOUBLE_EQ(SoundOf(2).gainDb, 3.0);
  EXPECT_DOUBLE_EQ(SoundOf(1).gainDb, 0.0);
}

TEST_F(LoudnessMatch, AFigureIsKeptWhileTheFileIsUnchanged) {
  // As read from the board's file at start: slot 1's figure for its file.
  Slot(1).loudness = {1, -20.0, -10.0, 1000, 1700000000};
  Slot(3).loudness = {1, -20.0, -10.0, 1000, 1600000000};  // the file changed since
  board_->matchLoudness = 1;
  for (int i = 0; i < 4; ++i) Frame(0, 0, 0);
  EXPECT_EQ(fake.loudnessRequests.size(), 19u);
  EXPECT_DOUBLE_EQ(SoundOf(1).gainDb, 4.0) << "the kept figure";
  EXPECT_DOUBLE_EQ(SoundOf(3).gainDb, -4.0) << "measured again";
}

TEST_F(LoudnessMatch, ANewSoundIsMeasuredAndStartsAtItsMatchedLevel) {
  board_->matchLoudness = 1;
  for (int i = 0; i < 4; ++i) Frame(0, 0, 0);
  ASSERT_DOUBLE_EQ(SoundOf(1).gainDb, -4.0);
  fake.wheel = 2;
  Frame(SlotCentreX(1), SlotCentreY(1), 0);
  fake.wheel = 0;
  const std::string chosen = folder_ + "/se/quiet.wav";
  WriteFile("se/quiet.wav", "x");
  fake.loadablePaths.insert(chosen);
  fake.stamps[chosen] = {1000, 1700000000};
  fake.loudness[chosen] = {-32.0, -29.0, 0, 0};
  const std::size_t before = fake.loudnessRequests.size();
  FakeDrop(SlotCentreX(1), SlotCentreY(1), {chosen});
  Frame(0, 0, 0);
  Frame(0, 0, 0);
  EXPECT_EQ(Slot(1).levelDb, 0);
  EXPECT_EQ(fake.loudnessRequests.size(), before + 1);
  EXPECT_DOUBLE_EQ(SoundOf(1).gainDb, 16.0);
}

}  // namespace

namespace {

// The levels and the figures measured are kept in the board's own file and
// come back at the next start; a figure of a file since changed is measured
// again, one that does not parse is ignored.
TEST_F(LoudnessMatch, LevelsAndFiguresAreKeptInTheBoardsOwnFile) {
  board_->matchLoudness = true;
  for (int i = 0; i < 4; ++i) Frame(0, 0, 0);
  fake.wheel = -7;
  Frame(SlotCentreX(3), SlotCentreY(3), 0);
  fake.wheel = 0;
  ASSERT_TRUE(SaveBoardFiles(board_));
  FakeFinishBackground();
  const std::string kept = ReadFile("zarbelle.txt");
  EXPECT_NE(kept.find("button.3.level = -7\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("button.1.loudness = -12.0 -9.0 1000 1700000000\n"), std::string::npos);
  EXPECT_NE(kept.find("button.20.loudness = -32.0 -29.0 1000 1700000000\n"), std::string::npos);
  EXPECT_EQ(kept.find("button.21.loudness"), std::string::npos) << "an empty slot keeps none";
  DestroyBoard(board_);
  board_ = nullptr;
  // Slot 2's file has changed since; slot 4's line is broken.
  fake.stamps["se/quiet.wav"] = {2000, 1700000100};
  std::string text = ReadFile("zarbelle.txt");
  text += "button.4.loudness = loud\n";
  WriteFile("zarbelle.txt", text);
  fake.loudnessRequests.clear();
  StartBoard();
  EXPECT_EQ(board_->slots[2]->levelDb, -7);
  EXPECT_EQ(board_->slots[0]->loudness.known, 1);
  EXPECT_DOUBLE_EQ(board_->slots[0]->loudness.lufs, -12.0);
  for (int i = 0; i < 4; ++i) Frame(0, 0, 0);
  // Only the quiet files, whose size and time changed, are measured again.
  EXPECT_EQ(fake.loudnessRequests.size(), 10u);
  for (const std::string& path : fake.loudnessRequests) EXPECT_EQ(path, "se/quiet.wav");
  EXPECT_DOUBLE_EQ(fake.sounds[HandleOf(3)].gainDb, -11.0) << "matched, its own level on top";
}

}  // namespace

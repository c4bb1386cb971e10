// The keyboard: the current page's twenty slots on keys in the grid's shape,
// the page keys and the stop-all chord.
#include <set>

#include "board_fixture.h"
#include "slots/slot.h"

namespace {

class SlotKeys : public BoardTest {
 protected:
  // Every slot holds a sound.
  void SetUp() override {
    BoardTest::SetUp();
    std::string list;
    for (int i = 1; i <= 120; ++i) list += "s.wav\n";
    WriteFile("se_list.txt", list);
    Loadable("s.wav");
    StartBoard();
  }
  FakeSound& SoundOf(int number) { return fake.sounds[HandleOf(number)]; }
  // One frame with exactly these keys held and the mouse off the grid.
  void KeyFrame(std::set<int> keys) {
    fake.keysHeld = keys;
    Frame(0, 0, 0);
  }
  // Down for a frame, up for a frame, with the modifiers held throughout.
  void Tap(int key, std::set<int> modifiers = {}) {
    std::set<int> down = modifiers;
    down.insert(key);
    KeyFrame(down);
    KeyFrame(modifiers);
  }
  // Numbers of the slots playing, in order.
  std::vector<int> Playing() {
    std::vector<int> numbers;
    for (int n = 1; n <= 120; ++n) {
      if (SoundOf(n).playing) numbers.push_back(n);
    }
    return numbers;
  }
};

// The key codes are the keyboard's scan codes, written out here as numbers.
const struct {
  const char* key;
  int code;
  int slotOnPage;  // 1..20
} kSlotKeys[] = {
    {"1", 0x02, 1},  {"2", 0x03, 2},  {"3", 0x04, 3},  {"4", 0x05, 4},  {"5", 0x06, 5},
    {"Q", 0x10, 6},  {"W", 0x11, 7},  {"E", 0x12, 8},  {"R", 0x13, 9},  {"T", 0x14, 10},
    {"A", 0x1E, 11}, {"S", 0x1F, 12}, {"D", 0x20, 13}, {"F", 0x21, 14}, {"G", 0x22, 15},
    {"Z", 0x2C, 16}, {"X", 0x2D, 17}, {"C", 0x2E, 18}, {"V", 0x2F, 19}, {"B", 0x30, 20},
};

TEST_F(SlotKeys, EachKeyPlaysItsSlotOfTheCurrentPage) {
  for (int page : {0, 2, 5}) {
    board_->pageIndex = page;
    for (const auto& key : kSlotKeys) {
      SCOPED_TRACE(std::string("key ") + key.key + " on page " + std::to_string(page + 1));
      Tap(key.code);
      EXPECT_EQ(Playing(), std::vector<int>{page * 20 + key.slotOnPage});
      Tap(key.code);
      EXPECT_EQ(Playing(), std::vector<int>{}) << "the second tap stops it";
    }
  }
}

TEST_F(SlotKeys, PressModeActsOnKeyDownReleaseModeOnKeyUpHeldKeysOnce) {
  const int kW = 0x11;
  for (int mode : {1, 0}) {
    SCOPED_TRACE(mode == 1 ? "press mode" : "release mode");
    board_->playMode = mode;
    KeyFrame({kW});
    EXPECT_EQ(SoundOf(7).playing, mode == 1) << "key down";
    // A held key repeats on its own; the board sees it held, nothing more.
    for (int i = 0; i < 30; ++i) KeyFrame({kW});
    EXPECT_EQ(SoundOf(7).starts, mode == 1 ? 1 : 0) << "no start for the repeats";
    EXPECT_EQ(SoundOf(7).playing, mode == 1);
    KeyFrame({});
    EXPECT_TRUE(SoundOf(7).playing) << "after key up";
    EXPECT_EQ(SoundOf(7).starts, 1);
    EXPECT_EQ(SoundOf(7).stops, 0);
    StopAllSounds(board_);
    SoundOf(7).starts = 0;
    SoundOf(7).stops = 0;
  }
}

TEST_F(SlotKeys, KeyStartUsesUpRepeatAndShiftKeyFades) {
  board_->repeatArmed = 1;
  Tap(0x02);
  EXPECT_TRUE(SoundOf(1).looped);
  EXPECT_EQ(board_->repeatArmed, 0u);
  Tap(0x02, {kKeyRightShift});
  EXPECT_TRUE(SoundOf(1).playing) << "fading, not stopped";
  EXPECT_EQ(SoundOf(1).fades, 1);
  EXPECT_EQ(SoundOf(1).fadeMilliseconds, 2000);
  Tap(0x02, {kKeyLeftShift});
  EXPECT_FALSE(SoundOf(1).playing) << "a fading slot's key stops it at once";
  EXPECT_EQ(SoundOf(1).fades, 1);
  EXPECT_EQ(SoundOf(1).stops, 1);
}

TEST_F(SlotKeys, PageKeysTurnThePagesAsTheButtonsDo) {
  const int kPageUp = 0xC9, kPageDown = 0xD1;
  const struct {
    int key;
    int page;
  } steps[] = {{kPageDown, 1}, {kPageDown, 2}, {kPageUp, 1},
               {kPageUp, 0},   {kPageUp, 5},   {kPageDown, 0}};
  for (const auto& step : steps) {
    Tap(step.key);
    EXPECT_EQ(board_->pageIndex, step.page);
  }
  for (int i = 0; i < 20; ++i) KeyFrame({kPageDown});
  EXPECT_EQ(board_->pageIndex, 1) << "held: one page only";
  KeyFrame({});
  // The slot keys follow the page at once.
  Tap(0x02);
  EXPECT_EQ(Playing(), std::vector<int>{21});
}

TEST_F(SlotKeys, StopAllChordTable) {
  const int kBackspace = 0x0E;
  const struct {
    const char* what;
    std::set<int> modifiers;
    bool stops;
    bool fades;
  } cases[] = {
      {"Backspace alone does nothing", {}, false, false},
      {"Shift+Backspace does nothing", {kKeyLeftShift}, false, false},
      {"left Ctrl+Backspace stops all", {kKeyLeftCtrl}, true, false},
      {"right Ctrl+Backspace stops all", {kKeyRightCtrl}, true, false},
      {"Ctrl+Shift+Backspace fades all", {kKeyLeftCtrl, kKeyLeftShift}, false, true},
      {"right Ctrl and right Shift too", {kKeyRightCtrl, kKeyRightShift}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StopAllSounds(board_);
    for (FakeSound& sound : fake.sounds) sound.stops = sound.fades = 0;
    StartSound(HandleOf(3), kPlayLoop, 1);
    StartSound(HandleOf(117), kPlayOnce, 1);
    board_->repeatArmed = 1;
    Tap(kBackspace, c.modifiers);
    const bool acted = c.stops || c.fades;
    for (int number : {3, 117}) {
      SCOPED_TRACE(number);
      EXPECT_EQ(SoundOf(number).playing, !c.stops);
      EXPECT_EQ(SoundOf(number).stops, c.stops ? 1 : 0);
      EXPECT_EQ(SoundOf(number).fades, c.fades ? 1 : 0);
    }
    EXPECT_EQ(board_->repeatArmed, acted ? 0u : 1u);
  }
  // Holding the chord acts once: Backspace's own repeats change nothing.
  StopAllSounds(board_);
  KeyFrame({kKeyLeftCtrl, kBackspace});
  StartSound(HandleOf(3), kPlayLoop, 1);
  for (int i = 0; i < 10; ++i) KeyFrame({kKeyLeftCtrl, kBackspace});
  EXPECT_TRUE(SoundOf(3).playing);
}

}  // namespace

// The board's start, its board-wide operations and the slots' records.
#include <algorithm>
#include <cstring>

#include "board_fixture.h"
#include "slots/board_notice.h"
#include "slots/slot.h"

namespace {

using BoardStart = BoardTest;

TEST_F(BoardStart, WithoutFilesStartsOnPageOneWithDefaultsAndEmptySlots) {
  StartBoard();
  EXPECT_EQ(board_->pageIndex, 0);
  EXPECT_FLOAT_EQ(board_->mainVolume, 50.0f);
  EXPECT_FLOAT_EQ(board_->page6Volume, 50.0f);
  EXPECT_EQ(board_->playMode, 1);
  EXPECT_EQ(board_->repeatArmed, 0u);
  // Slots are numbered from 1 while the array starts at 0, so slots[0] is slot 1. The tests below
  // rely on this when they write slots[c.number - 1].
  for (int i = 0; i < kSlotCount; ++i) {
    ASSERT_NE(board_->slots[i], nullptr);
    EXPECT_EQ(board_->slots[i]->soundHandle, -1);
    EXPECT_EQ(board_->slots[i]->filePath[0], '\0');
    EXPECT_EQ(board_->slots[i]->slotNumber, i + 1);
  }
  // The whole vector is compared, so an additional font, or the same three loaded in another
  // order, fails here too.
  EXPECT_EQ(fake.fonts,
            (std::vector<std::string>{"ＭＳ ゴシック:18", "ＭＳ ゴシック:26", "ＭＳ ゴシック:40"}));
  // Both missing files are created empty for the next start.
  EXPECT_TRUE(FileExists("config.txt"));
  EXPECT_EQ(ReadFile("se_list.txt"), "");
}

TEST_F(BoardStart, LayoutAndLabelWidths) {
  StartBoard();
  // Each button is 120 wide and 70 high, given as left, top, right, bottom. The page buttons are
  // 100 apart, the lower three 123 apart (376, 499, 622).
  const ButtonRect expected[] = {{1040, 103, 1160, 173},
                                 {1040, 203, 1160, 273},
                                 {1040, 376, 1160, 446},
                                 {1040, 499, 1160, 569},
                                 {1040, 622, 1160, 692}};
  // The order must match expected, since the loop pairs the two arrays by index.
  const ButtonRect* actual[] = {&board_->nextPageRect, &board_->previousPageRect,
                                &board_->repeatRect, &board_->playModeRect, &board_->stopAllRect};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(actual[i]->x1, expected[i].x1);
    EXPECT_EQ(actual[i]->y1, expected[i].y1);
    EXPECT_EQ(actual[i]->x2, expected[i].x2);
    EXPECT_EQ(actual[i]->y2, expected[i].y2);
  }
  // The fake measures 10 px per character.
  EXPECT_EQ(board_->repeatCaptionWidth, 40);
  // Characters are counted, not UTF-8 bytes: the two of 有効 give 20, the four of リピート give 40.
  EXPECT_EQ(board_->repeatOnWidth, 20);
  EXPECT_EQ(board_->stopAllLabelWidth, 40);
  EXPECT_EQ(board_->nextPageLabelWidth, 40);
}

TEST_F(BoardStart, SlotGridRepeatsOnEveryPage) {
  StartBoard();
  // A page has five columns 200 px apart and four rows 173 px apart, starting at (30, 30). Slot
  // 107 has index 106, and 106 % 20 = 6 is column 1, row 1: (230, 203). Slot 21 is back at the
  // first place.
  struct Case {
    int number, x, y;
  } cases[] = {{1, 30, 30},  {5, 830, 30},    {6, 30, 203},   {20, 830, 549},
               {21, 30, 30}, {107, 230, 203}, {120, 830, 549}};
  for (const Case& c : cases) {
    const SoundSlot* slot = board_->slots[c.number - 1];
    EXPECT_EQ(slot->rect.x1, c.x) << c.number;
    EXPECT_EQ(slot->rect.y1, c.y) << c.number;
    EXPECT_EQ(slot->rect.x2, c.x + 170) << c.number;
    EXPECT_EQ(slot->rect.y2, c.y + 143) << c.number;
  }
}

// The level is percent * 255 / 100 with the fraction cut off: 50 % is 127.5 and gives 127, 99.9 %
// is 254.7 and gives 254. Rounding would fail both.
TEST(PlatformLevel, TruncatesPercentToLevel) {
  struct Case {
    float percent;
    int level;
  } cases[] = {{0.0f, 0}, {50.0f, 127}, {99.9f, 254}, {100.0f, 255}, {20.5f, 52}};
  for (const Case& c : cases) EXPECT_EQ(PlatformLevel(c.percent), c.level) << c.percent;
}

TEST_F(BoardStart, LevelsGoToTheirOwnGroups) {
  WriteFile("config.txt", "80\n20\n1\n");
  WriteFile("se_list.txt", "a.wav\n");
  Loadable("a.wav");
  for (int i = 1; i < 100; ++i) WriteFile("se_list.txt", ReadFile("se_list.txt") + "no_sound\n");
  WriteFile("se_list.txt", ReadFile("se_list.txt") + "b.wav\n");
  Loadable("b.wav");
  StartBoard();
  // The first line of config.txt is the main level, 80 % or 204; the second is page 6's, 20 % or
  // 51. Different values show a mix-up of the groups.
  EXPECT_EQ(fake.sounds[HandleOf(1)].level, 204);
  EXPECT_EQ(fake.sounds[HandleOf(101)].level, 51);
}

TEST_F(BoardStart, StopAllStopsEveryPageAndDestroyReleasesEverything) {
  std::string list;
  for (int i = 0; i < 120; ++i) list += i == 0 || i == 45 ? "s.wav\n" : "no_sound\n";
  WriteFile("se_list.txt", list);
  Loadable("s.wav");
  StartBoard();
  StartSound(HandleOf(46), kPlayLoop, 1);  // slot 46 is on page 3
  StartSound(HandleOf(1), kPlayOnce, 1);
  ASSERT_EQ(FakePlayingCount(), 2);
  StopAllSounds(board_);
  EXPECT_EQ(FakePlayingCount(), 0);

  DestroyBoard(board_);
  board_ = nullptr;
  EXPECT_EQ(fake.deleteAllImagesCalls, 1);
  EXPECT_EQ(fake.deleteAllSoundsCalls, 1);
  // A deleted image stays in fake.images with alive cleared, so the vector's size below still
  // counts every image the board made: one name image and the marks for each slot, plus the shared
  // countdown glyphs.
  for (const FakeImage& image : fake.images) EXPECT_FALSE(image.alive);
  EXPECT_EQ(fake.images.size(),
            static_cast<size_t>(kSlotCount * (1 + kMarkImagesPerSlot) + kCountdownGlyphImages));
}

using SlotRecord = BoardTest;

TEST_F(SlotRecord, DisplayNameDropsFolderAndLastExtension) {
  StartBoard();
  struct Case {
    const char* path;
    const char* shown;
  } cases[] = {{"se/drum.roll.wav", "drum.roll"},
               {"se/bell", "bell"},
               {"/home/show/sounds/gong.ogg", "gong"},
               {"se/.hidden", ""},
               {"se/名前.mp3", "名前"}};
  SoundSlot* slot = board_->slots[0];
  for (const Case& c : cases) {
    // The path has to load, because a failed replacement keeps the old name and the check would
    // then see the previous case's.
    fake.loadablePaths.insert(c.path);
    ReplaceSlotSound(slot, c.path, SlotLookOf(board_), board_->mainVolume);
    EXPECT_STREQ(slot->displayName, c.shown) << c.path;
    EXPECT_STREQ(slot->filePath, c.path);
    // The name image holds exactly the display name, drawn once.
    EXPECT_EQ(fake.images[slot->nameImage].texts, std::vector<std::string>{c.shown});
  }
  // Drawing a name redirects the draw target to its image. If it were not set back, the next frame
  // would be drawn into that image.
  EXPECT_EQ(fake.drawTarget, kBackBuffer);
}

TEST_F(SlotRecord, ReplacingLoadsNewSoundAtMainLevelAndAFailureKeepsTheSlot) {
  WriteFile("config.txt", "40\n90\n1\n");
  WriteFile("se_list.txt", "old.wav\n");
  Loadable("old.wav");
  StartBoard();
  SoundSlot* slot = board_->slots[0];
  // Taken before the replacement, which overwrites the slot's handle; the test needs it to see
  // that the old sound was released.
  const int old = slot->soundHandle;
  fake.loadablePaths.insert("/music/new.ogg");
  ReplaceSlotSound(slot, "/music/new.ogg", SlotLookOf(board_), board_->mainVolume);
  EXPECT_FALSE(fake.sounds[old].alive);
  ASSERT_NE(slot->soundHandle, -1);
  // 40 % of 255 is 102. Page 6's 90 % would give 229, so this also shows which level was used.
  EXPECT_EQ(fake.sounds[slot->soundHandle].level, 102);

  // A file that does not load: the slot keeps its sound and its name.
  const int kept = slot->soundHandle;
  ReplaceSlotSound(slot, "/music/broken.ogg", SlotLookOf(board_), board_->mainVolume);
  EXPECT_EQ(slot->soundHandle, kept);
  EXPECT_TRUE(fake.sounds[kept].alive);
  EXPECT_STREQ(slot->displayName, "new");
  EXPECT_STREQ(slot->listName, "new.ogg");
  // One living sound in all: the failed load left no handle behind and the first sound is gone.
  EXPECT_EQ(std::count_if(fake.sounds.begin(), fake.sounds.end(),
                          [](const FakeSound& s) { return s.alive; }),
            1);
}

TEST_F(SlotRecord, TooLongNamesAndPathsLeaveTheSlotEmpty) {
  const std::string longName(257, 'n');  // "se/" + 257 bytes does not fit in 260
  // The fake would load this name, so an empty slot can come only from the length check.
  Loadable(longName);
  WriteFile("se_list.txt", longName + "\n");
  StartBoard();
  EXPECT_EQ(board_->slots[0]->soundHandle, -1);
  // A chosen path may be as long as the system allows, not longer.
  const std::string longPath = "/" + std::string(kFullPathLength - 1, 'p');
  // The path is exactly kFullPathLength bytes long, one too many once the terminating zero is
  // counted. It is made loadable so that its length alone can refuse it.
  fake.loadablePaths.insert(longPath);
  ReplaceSlotSound(board_->slots[1], longPath.c_str(), SlotLookOf(board_), board_->mainVolume);
  EXPECT_EQ(board_->slots[1]->soundHandle, -1);
}

}  // namespace

// A chosen file's copy into the sound folder while the board goes on; a
// listed file that is missing until the user copies it back; chosen paths
// longer than the old 260 bytes.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <string>

#include "app/board_files.h"
#include "board_fixture.h"
#include "drawn_marks.h"
#include "slots/slot.h"
#include "slots/slot_actions.h"
#include "test_files.h"

namespace {

// Slots 1 and 2 start with the same loaded sound, and the music folder stands for any place
// outside the sound folder. Starting the board is left to each test, since some must put files
// into the folders or add loadable paths before the board reads its list.
class SlotCopy : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    ASSERT_TRUE(MakeFolder(folder_ + "/se"));
    ASSERT_TRUE(MakeFolder(folder_ + "/music"));
    WriteFile("se/old.wav", "RIFF old");
    Loadable("old.wav");
    WriteFile("se_list.txt", "old.wav\nold.wav\n");
  }
  // The full path is both registered as loadable and returned, so a test can offer it and later
  // compare it with the slot's path to tell playing from there from playing the copy.
  std::string Outside(const std::string& name, const std::string& content) {
    WriteFile("music/" + name, content);
    const std::string path = folder_ + "/music/" + name;
    fake.loadablePaths.insert(path);
    return path;
  }
  // The board is saved first, so the line is what the board would write at this moment, not what
  // it read at the start. Numbers count from 1 and the line must exist.
  std::string ListLine(int number) {
    SaveBoardFiles(board_);
    std::string list = ReadFile("se_list.txt");
    size_t start = 0;
    for (int n = 1; n < number; ++n) start = list.find('\n', start) + 1;
    return list.substr(start, list.find('\n', start) - start);
  }
  // A filled rectangle of this colour drawn on the back buffer inside slot
  // number n's box in the last frame.
  bool DrawnInSlot(int number, Colour colour) const {
    const ButtonRect& r = board_->slots[number - 1]->rect;
    for (const DrawCall& d : fake.draws) {
      // A rectangle equal to the whole box is left out, since that is the slot's own fill and
      // would count as a band whenever the two colours agree.
      if (d.kind == DrawKind::Rect && d.target == kBackBuffer && d.filled == 1 &&
          d.colour == colour && d.x1 >= r.x1 && d.x2 <= r.x2 && d.y1 >= r.y1 && d.y2 <= r.y2 &&
          !(d.x1 == r.x1 && d.y1 == r.y1 && d.x2 == r.x2 && d.y2 == r.y2)) {
        return true;
      }
    }
    return false;
  }
  Colour Band() const { return SlotLookOf(board_).colourBand; }
};

// Follows one copy through its two stages, before and after the held work is run, and checks at
// each what the slot plays, shows and saves.
TEST_F(SlotCopy, TheSlotPlaysWhileItsCopyRunsAndIsNamedByTheCopyOnlyOnceItIsWhole) {
  StartBoard();
  // Work is held back until FakeRunWork, which keeps the copy unfinished for as many frames as the
  // checks need.
  fake.holdWork = true;
  const std::string chosen = Outside("hit.wav", "RIFF hit");
  FakeDrop(SlotCentreX(2), SlotCentreY(2), {chosen});
  Frame(0, 0, 0);
  SoundSlot* slot = board_->slots[1];
  ASSERT_NE(slot->soundHandle, -1) << "takes the sound at once";
  EXPECT_EQ(slot->preparing, 1);
  EXPECT_EQ(slot->notice, SlotNotice::kPreparing);
  EXPECT_EQ(slot->filePath, chosen) << "plays from where it was chosen meanwhile";
  EXPECT_STREQ(slot->displayName, "hit");
  EXPECT_TRUE(DrawnInSlot(2, Band())) << "shows it is being prepared";
  EXPECT_FALSE(DrawnInSlot(1, Band()));
  EXPECT_EQ(ListLine(2), "old.wav") << "a list written meanwhile keeps the earlier name";
  EXPECT_FALSE(FileExists("se/hit.wav"));

  // A click on it meanwhile plays it, and every other control works.
  Click(SlotCentreX(2), SlotCentreY(2));
  EXPECT_TRUE(fake.sounds[slot->soundHandle].playing);
  Click(SlotCentreX(1), SlotCentreY(1));
  EXPECT_TRUE(fake.sounds[board_->slots[0]->soundHandle].playing);
  Click(1100, 657);  // stop-all
  // Stop-all silences both sounds but must leave the copy running, or the slot would never get its
  // file in the sound folder.
  EXPECT_EQ(FakePlayingCount(), 0);
  EXPECT_EQ(slot->preparing, 1);

  // The held copy is run first, and the frame after it gives the board its turn to take the result
  // into the slot.
  FakeRunWork();
  Frame(0, 0, 0);
  EXPECT_EQ(slot->preparing, 0);
  EXPECT_EQ(slot->notice, SlotNotice::kNone);
  EXPECT_STREQ(slot->filePath, "se/hit.wav");
  EXPECT_EQ(ReadFile("se/hit.wav"), "RIFF hit");
  EXPECT_EQ(ListLine(2), "hit.wav");
  EXPECT_FALSE(DrawnInSlot(2, Band()));
}

TEST_F(SlotCopy, TheCopysBandCoversNoneOfTheSlotsMarks) {
  StartBoard();
  fake.holdWork = true;
  FakeDrop(SlotCentreX(2), SlotCentreY(2), {Outside("hit.wav", "RIFF hit")});
  Frame(0, 0, 0);
  ASSERT_EQ(board_->slots[1]->preparing, 1);
  const ButtonRect& r = board_->slots[1]->rect;
  EXPECT_EQ(MarksDrawnIn(r).size(), 2u) << "its name and length";
  for (const std::string& covered : MarksCoveredBy(r, Band())) ADD_FAILURE() << covered;
  Click(SlotCentreX(2), SlotCentreY(2));
  // 15 s into the fake's one-minute sound leaves 45 s, outside the last ten seconds in which the
  // countdown blinks away, so all the marks are there to be covered.
  fake.sounds[board_->slots[1]->soundHandle].positionMs = 15000;
  Frame(0, 0, 0);
  EXPECT_GE(MarksDrawnIn(r).size(), 4u) << "playing: its name, countdown and bar";
  // Each covered mark is a failure of its own, so one run names them all; an empty result passes.
  for (const std::string& covered : MarksCoveredBy(r, Band())) ADD_FAILURE() << covered;
  FakeRunWork();
}

// Two ways a running copy loses its purpose: its slot gets another file, or its board goes. In
// both, the work is run afterwards and must leave no file behind.
TEST_F(SlotCopy, AnotherFileGivenMeanwhileOrTheEndStopsTheCopy) {
  StartBoard();
  fake.holdWork = true;
  const std::string first = Outside("first.wav", "RIFF first");
  const std::string second = Outside("second.wav", "RIFF second");
  ReplaceSlotSound(board_->slots[0], first.c_str(), SlotLookOf(board_), board_->mainVolume);
  EXPECT_EQ(board_->slots[0]->preparing, 1);
  OfferSlotSound(board_->slots[0], second.c_str(), SlotLookOf(board_), board_->mainVolume);
  // One call runs whatever is held, the stopped copy as well as the second, so a first copy that
  // ignored the stop would show up in the folder.
  FakeRunWork();
  Frame(0, 0, 0);
  EXPECT_FALSE(FileExists("se/first.wav")) << "the first copy was stopped";
  EXPECT_EQ(ListLine(1), "second.wav");

  // The board ends while a copy runs: the list keeps the earlier name.
  ReplaceSlotSound(board_->slots[1], first.c_str(), SlotLookOf(board_), board_->mainVolume);
  EXPECT_EQ(board_->slots[1]->preparing, 1);
  EXPECT_EQ(ListLine(2), "old.wav");
  DestroyBoard(board_);
  // Cleared so that nothing afterwards reaches the destroyed board through the fixture.
  board_ = nullptr;
  // The work runs with its board already gone, so it may neither finish the copy nor rely on the
  // board.
  FakeRunWork();
  EXPECT_FALSE(FileExists("se/first.wav"));
}

TEST_F(SlotCopy, WithoutAWorkThreadTheCopyIsMadeInPlace) {
  StartBoard();
  fake.workFails = true;
  const std::string chosen = Outside("hit.wav", "RIFF hit");
  OfferSlotSound(board_->slots[1], chosen.c_str(), SlotLookOf(board_), board_->mainVolume);
  // Checked with no frame and no FakeRunWork in between: the copy must be whole when the call
  // returns.
  EXPECT_EQ(board_->slots[1]->preparing, 0);
  EXPECT_STREQ(board_->slots[1]->filePath, "se/hit.wav");
  EXPECT_EQ(ListLine(2), "hit.wav");
}

#ifndef _WIN32
TEST_F(SlotCopy, SomethingNotARegularFileInTheFolderIsNeverTakenOrReplaced) {
  // Opening a FIFO to read waits for a writer, so a board that opened this one to look at its
  // content could hang here.
  ASSERT_EQ(mkfifo((folder_ + "/se/hit.wav").c_str(), 0644), 0);
  StartBoard();
  const std::string chosen = Outside("hit.wav", "RIFF hit");
  OfferSlotSound(board_->slots[1], chosen.c_str(), SlotLookOf(board_), board_->mainVolume);
  Frame(0, 0, 0);
  EXPECT_STREQ(board_->slots[1]->filePath, "se/hit (2).wav");
  EXPECT_EQ(ReadFile("se/hit (2).wav"), "RIFF hit");
  struct stat seen;
  ASSERT_EQ(lstat((folder_ + "/se/hit.wav").c_str(), &seen), 0);
  EXPECT_TRUE(S_ISFIFO(seen.st_mode));
  // A link to nothing with the name is passed by too, and left as it is.
  ASSERT_EQ(symlink("nowhere.wav", (folder_ + "/se/bell.wav").c_str()), 0);
  const std::string bell = Outside("bell.wav", "RIFF bell");
  OfferSlotSound(board_->slots[2], bell.c_str(), SlotLookOf(board_), board_->mainVolume);
  Frame(0, 0, 0);
  EXPECT_STREQ(board_->slots[2]->filePath, "se/bell (2).wav");
  EXPECT_EQ(ReadFile("se/bell (2).wav"), "RIFF bell");
  // lstat looks at the link itself; stat would follow it to the absent nowhere.wav and fail.
  ASSERT_EQ(lstat((folder_ + "/se/bell.wav").c_str(), &seen), 0);
  EXPECT_TRUE(S_ISLNK(seen.st_mode));
}

// Windows opens paths past MAX_PATH only in the \\?\ form, which the layer
// does not use yet.
TEST_F(SlotCopy, AChosenFileDeepInALongPathIsCopiedInUnderItsName) {
  std::string deep = folder_ + "/music";
  // Eight folders of 41 bytes each with the slash add 328 bytes, past the 300 asked for below
  // whatever folder_ is, while each single name stays short enough for the file system. Each is
  // made before the next goes inside it.
  for (int i = 0; i < 8; ++i) {
    deep += "/" + std::string(40, static_cast<char>('a' + i));
    ASSERT_TRUE(MakeFolder(deep));
  }
  const std::string chosen = deep + "/fanfare.wav";
  ASSERT_GT(chosen.size(), 300u);
  // WriteFile takes a path below folder_, so the folder and the slash after it are cut off.
  WriteFile(chosen.substr(folder_.size() + 1), "RIFF fanfare");
  fake.loadablePaths.insert(chosen);
  StartBoard();
  FakeDrop(SlotCentreX(2), SlotCentreY(2), {chosen});
  Frame(0, 0, 0);
  ASSERT_NE(board_->slots[1]->soundHandle, -1);
  EXPECT_STREQ(board_->slots[1]->filePath, "se/fanfare.wav");
  EXPECT_EQ(ReadFile("se/fanfare.wav"), "RIFF fanfare");
  EXPECT_EQ(ListLine(2), "fanfare.wav");
  // The longest name a folder holds fits the list too; once the folder holds
  // another file of that name, no free numbered name fits: refused, and said.
  const std::string longest = std::string(251, 'n') + ".wav";
  const std::string kept = Outside(longest, "RIFF longest");
  OfferSlotSound(board_->slots[2], kept.c_str(), SlotLookOf(board_), board_->mainVolume);
  Frame(0, 0, 0);
  EXPECT_EQ(board_->slots[2]->filePath, "se/" + longest);
  // The same chosen path now holds other content than the copy in se, so that copy cannot stand
  // for it and a new name is needed.
  WriteFile("music/" + longest, "RIFF another");
  const std::string& refused = kept;
  OfferSlotSound(board_->slots[2], refused.c_str(), SlotLookOf(board_), board_->mainVolume);
  Frame(0, 0, 0);
  EXPECT_EQ(board_->slots[2]->notice, SlotNotice::kNameTooLong);
  EXPECT_EQ(board_->slots[2]->filePath, refused) << "plays from where it is";
}
#endif

class MissingFile : public BoardTest {};

// The four lines are four different reasons for an empty slot: a file that is not there, the
// placeholder, a file that does not load, and an empty line. Only the first may be waited for.
TEST_F(MissingFile, IsShownByNameAndLoadsOnceItAppears) {
  ASSERT_TRUE(MakeFolder(folder_ + "/se"));
  WriteFile("se/broken.wav", "not a sound");
  WriteFile("se_list.txt", "gone.wav\nno_sound\nbroken.wav\n\n");
  StartBoard();
  SoundSlot* gone = board_->slots[0];
  EXPECT_EQ(gone->soundHandle, -1);
  EXPECT_EQ(gone->missing, 1);
  EXPECT_EQ(gone->notice, SlotNotice::kMissing);
  EXPECT_EQ(board_->slots[1]->missing, 0) << "the placeholder is no missing file";
  EXPECT_EQ(board_->slots[2]->missing, 0) << "there, but not a sound";
  EXPECT_EQ(board_->slots[2]->notice, SlotNotice::kNotLoaded);
  EXPECT_EQ(board_->slots[3]->missing, 0);
  const FakeImage& image = fake.images[gone->nameImage];
  ASSERT_FALSE(image.texts.empty());
  EXPECT_EQ(image.texts.back(), "gone.wav") << "the name it waits for";

  Frame(0, 0, 0);
  bool banded = false;
  for (const DrawCall& d : fake.draws) {
    // The band starts at the slot's left edge but below its top, which tells it from the fill of
    // the whole slot.
    banded = banded || (d.kind == DrawKind::Rect && d.colour == SlotLookOf(board_).colourBand &&
                        d.x1 == gone->rect.x1 && d.y1 > gone->rect.y1);
  }
  EXPECT_TRUE(banded);
  bool emptyColour = false;
  for (const DrawCall& d : fake.draws) {
    emptyColour = emptyColour || (d.kind == DrawKind::Rect && d.x1 == gone->rect.x1 &&
                                  d.y1 == gone->rect.y1 && d.colour == MakeColour(255, 0, 255));
  }
  EXPECT_TRUE(emptyColour) << "magenta stays the empty colour";

  // The user copies it back: it loads within a few seconds' frames.
  WriteFile("se/gone.wav", "RIFF gone");
  Loadable("gone.wav");
  // Stops at the first frame that loads the sound; the full count of kMissingCheckFrames must be
  // enough.
  for (int i = 0; i < kMissingCheckFrames && gone->soundHandle == -1; ++i) Frame(0, 0, 0);
  ASSERT_NE(gone->soundHandle, -1);
  EXPECT_EQ(gone->missing, 0);
  EXPECT_STREQ(gone->displayName, "gone");
  // A sound loaded late must get the main volume like those loaded at the start.
  EXPECT_EQ(fake.sounds[gone->soundHandle].level, PlatformLevel(board_->mainVolume));
  SaveBoardFiles(board_);
  // "gone.wav" and its line end are 9 characters: the name survived the wait in its own line.
  EXPECT_EQ(ReadFile("se_list.txt").substr(0, 9), "gone.wav\n");
}

}  // namespace

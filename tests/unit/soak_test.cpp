// The board under a long run of random pointer input, assignments included:
// it never breaks its own records and never leaks an image or a sound.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/board_files.h"
#include "board_fixture.h"
#include "slots/slot.h"
#include "test_files.h"

namespace {

// Runs the board through a long stretch of random frames and checks that its records and the fake
// platform's stay consistent. The loop picks a pointer place, buttons and the next dialog's answer
// before each Frame, then calls CheckRecords at intervals. Counts gathered on the way show that
// the run really reached dialogs, failed loads, sounds and pages. At the end the board is saved,
// rebuilt and compared, then destroyed to show that no sound or image outlives it.
class Soak : public BoardTest {
 protected:
  // Frames to run: a million, or ZARBELLE_SOAK_FRAMES.
  static long Frames() {
    // Text that is no number becomes 0; then no frame runs and the minimum counts at the end fail.
    // A very short run can miss them too.
    const char* text = std::getenv("ZARBELLE_SOAK_FRAMES");
    return text != nullptr ? std::atol(text) : 1000000;
  }

  // A failed ASSERT leaves only this function, so the caller has to ask HasFatalFailure before
  // going on.
  void CheckRecords() {
    ASSERT_GE(board_->pageIndex, 0);
    ASSERT_LT(board_->pageIndex, kPageCount);
    ASSERT_LE(board_->repeatArmed, 1u);
    ASSERT_TRUE(board_->playMode == 0 || board_->playMode == 1);
    ASSERT_TRUE(board_->mainVolume >= 0 && board_->mainVolume <= 100);
    ASSERT_TRUE(board_->page6Volume >= 0 && board_->page6Volume <= 100);
    ASSERT_EQ(fake.blendAlpha, 255) << "blending left on after the frame";
    ASSERT_EQ(fake.drawTarget, kBackBuffer);
    std::set<int> handles;
    for (const SoundSlot* slot : board_->slots) {
      // Handle and path go together: a slot has both or neither.
      ASSERT_EQ(slot->soundHandle == -1, slot->filePath[0] == '\0');
      if (slot->soundHandle == -1) continue;
      ASSERT_TRUE(fake.sounds[slot->soundHandle].alive);
      ASSERT_TRUE(handles.insert(slot->soundHandle).second) << "two slots share a sound";
    }
    int alive = 0;
    for (const FakeSound& s : fake.sounds) alive += s.alive ? 1 : 0;
    // The handles are distinct and alive by now, so equal counts mean that each living sound
    // belongs to a slot.
    ASSERT_EQ(alive, static_cast<int>(handles.size())) << "a sound nobody owns";
    // Records of freed images stay in the list, so its size counts all images ever made. Even one
    // made and freed again inside the loop would show.
    ASSERT_EQ(fake.images.size(),
              static_cast<size_t>(kSlotCount * (1 + kMarkImagesPerSlot) + kCountdownGlyphImages))
        << "images made in the loop";
  }
};

TEST_F(Soak, RandomPointerInputOverEveryControl) {
  std::string list;
  // Fills slots 1, 4, 7 and so on, leaving two empty slots after each.
  for (int i = 0; i < kSlotCount; ++i) list += i % 3 == 0 ? "a.wav\n" : "no_sound\n";
  WriteFile("se_list.txt", list);
  Loadable("a.wav");
  // A real file outside the sound folder: the first assignment copies it in.
  ASSERT_TRUE(MakeFolder(folder_ + "/outside"));
  WriteFile("outside/good.ogg", "OggS good");
  const std::string good = folder_ + "/outside/good.ogg";
  fake.loadablePaths.insert(good);
  StartBoard();

  // A fixed seed repeats the same run. The generator's sequence is set by the C++ standard, and
  // the plain remainder below avoids library distributions, whose results may differ.
  std::mt19937 random(20261216);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int x = 0, y = 0, buttons = 0;
  long dialogs = 0, starts = 0, failedAssignments = 0, ended = 0;
  std::set<int> pages;
  const long frames = Frames();
  for (long frame = 0; frame < frames; ++frame) {
    // Values 4 to 7 leave the pointer alone, so about half the frames allow a press and a release
    // on the same spot.
    switch (below(8)) {  // where the pointer goes this frame
      case 0:
        x = below(1000) + 20, y = below(700) + 20;  // slots and gaps
        break;
      case 1:
        x = 1030 + below(140), y = below(720);  // button column
        break;
      case 2:
        x = 1170 + below(120), y = below(760) - 20;  // strip zone and its edges
        break;
      case 3:
        x = below(1600) - 160, y = below(1000) - 140;  // anywhere, off-window too
        break;
      default:
        break;  // stays put
    }
    // Buttons keep their state in the other frames, which gives holds of varying length. Of ten
    // picks, 0 to 4 release, 5 to 8 press left and 9 presses right.
    if (below(4) == 0) {
      const int pick = below(10);
      buttons = pick < 5 ? 0 : pick < 9 ? kMouseLeft : kMouseRight;
      if (below(50) == 0) buttons = kMouseLeft | kMouseRight;
    }
    switch (below(3)) {  // what the next dialog answers
      case 0:
        fake.dialogAnswer.reset();
        break;
      case 1:
        fake.dialogAnswer = good;
        break;
      default:
        fake.dialogAnswer = "/x/broken.mp3";
        break;
    }
    for (FakeSound& s : fake.sounds) {
      // Looped sounds are left out, as they have no end to reach.
      if (s.playing && !s.looped && below(200) == 0) {
        s.playing = false;  // reached its end
        ++ended;
      }
    }
    const size_t dialogsBefore = fake.dialogs.size();
    Frame(x, y, buttons);
    const long opened = static_cast<long>(fake.dialogs.size() - dialogsBefore);
    dialogs += opened;
    if (opened > 0 && fake.dialogAnswer == std::string("/x/broken.mp3")) ++failedAssignments;
    pages.insert(board_->pageIndex);
    starts += FakePlayingCount() > 0 ? 1 : 0;
    if (frame % 97 == 0 || frame == frames - 1) {
      CheckRecords();
      // Without this return the loop would run on with records already found broken.
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(dialogs, 100) << "assignment was exercised";
  EXPECT_GT(failedAssignments, 10) << "files that do not load were chosen";
  EXPECT_GT(starts, 100) << "sounds were played";
  EXPECT_GT(ended, 100) << "sounds reached their end";
  EXPECT_EQ(pages.size(), static_cast<size_t>(kPageCount)) << "every page was shown";
  std::printf(
      "[counts] %ld frames: %ld dialogs (%ld with a file that does not load), %ld frames"
      " with sounds playing, %ld sounds ended, %zu pages\n",
      frames, dialogs, failedAssignments, starts, ended, pages.size());

  // What the long run leaves is saved whole and comes back at the next start.
  std::vector<std::string> names;
  for (const SoundSlot* slot : board_->slots) names.push_back(FileNameOf(slot->filePath));
  const float mainVolume = board_->mainVolume;
  const float page6Volume = board_->page6Volume;
  const int playMode = board_->playMode;
  SaveBoardFiles(board_);
  DestroyBoard(board_);
  Loadable("a.wav");
  // Assignment copied good.ogg into the sound folder, and the restarted board looks for it there,
  // not at the outside path.
  Loadable("good.ogg");
  StartBoard();
  for (int i = 0; i < kSlotCount; ++i) {
    EXPECT_EQ(FileNameOf(board_->slots[i]->filePath), names[i]) << "slot " << i + 1;
  }
  EXPECT_NEAR(board_->mainVolume, mainVolume, 1e-4);
  EXPECT_NEAR(board_->page6Volume, page6Volume, 1e-4);
  EXPECT_EQ(board_->playMode, playMode);

  DestroyBoard(board_);
  board_ = nullptr;
  // The fake was not reset between the two boards, so this covers the sounds and images of both.
  for (const FakeSound& s : fake.sounds) EXPECT_FALSE(s.alive);
  for (const FakeImage& image : fake.images) EXPECT_FALSE(image.alive);
}

}  // namespace

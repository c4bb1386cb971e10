// The level strip drawn by the board on the real layer, read back.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/board_files.h"
#include "board/board.h"
#include "board/startup_directory.h"
#include "board/volume_strip.h"
#include "kit_fixture.h"

namespace {

// Draws the main volume strip of a real board and checks single pixels of the result. Setup builds
// the board inside its own test folder, and each test sets pointer or level, draws through
// DrawMain and then reads the canvas back by colour. The tests share board_, so a level set on it
// stays for the next draw.
class StripPixels : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    folder_ = MakeTestFolder("zarbelle-strip");
    ASSERT_FALSE(folder_.empty());
    ASSERT_TRUE(EnterFolder(folder_));
    // Taken after EnterFolder, so that the startup directory names the test folder when the
    // board's files are loaded.
    GetCurrentDirectoryA(kStartupDirectoryLength, startupDirectory);
    board_ = CreateBoard();
    LoadBoardFiles(board_);
    InitBoard(board_);
  }
  void TearDown() override {
    DestroyBoard(board_);
    RemoveTestFolder(folder_);
    KitTest::TearDown();
  }
  // One strip as the frame draws it, with the pointer at (x, y).
  void DrawMain(int x, int y, int held) {
    board_->mouseX = x;
    board_->mouseY = y;
    board_->leftDown = held;
    // The idle strip is blended over what is already there, so an earlier draw would show through
    // and shift the colours.
    ClearDrawTarget();
    RunMainVolumeStrip(board_);
  }
  // Rows of column x holding colour, as [first, last].
  static std::pair<int, int> RowsOf(int x, std::uint32_t colour) {
    // Stays -1, -1 when no row matches; gaps between first and last go unnoticed.
    int first = -1, last = -1;
    for (int y = 0; y < 720; ++y) {
      if (Pixel(x, y) != colour) continue;
      if (first < 0) first = y;
      last = y;
    }
    return {first, last};
  }
  static int TextPixels(int top, std::uint32_t colour) {
    int count = 0;
    // Cut to the canvas: top 11 reads rows 0 to 23, top 709 rows 696 to 719.
    for (int y = std::max(0, top - 13); y < std::min(720, top + 13); ++y) {
      for (int x = 1180; x < 1220; ++x) count += Pixel(x, y) == colour ? 1 : 0;
    }
    return count;
  }

  std::string folder_;
  SoundBoard* board_ = nullptr;
};

TEST_F(StripPixels, DraggedStripIsOpaqueWithFrameFillAndValue) {
  const std::uint32_t green = Opaque(0, 192, 0), black = Opaque(0, 0, 0);
  struct Case {
    int y;
    int top;
  } cases[] = {{12, 12}, {360, 360}, {5, 11}, {709, 709}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    DrawMain(1250, c.y, 1);
    // The fill ends at row 708, so a top of 709 leaves it empty and RowsOf finds nothing.
    const std::pair<int, int> filled = c.top < 709 ? std::pair{c.top, 708} : std::pair{-1, -1};
    EXPECT_EQ(RowsOf(1240, green), filled);
    EXPECT_EQ(RowsOf(1268, green), RowsOf(1240, green)) << "fill reaches x = 1268";
    EXPECT_EQ(Pixel(1269, 400), black);
    EXPECT_EQ(Pixel(1220, 400), black);
    EXPECT_EQ(Pixel(1240, 10), black);
    EXPECT_EQ(Pixel(1240, 709), black);
    EXPECT_EQ(Pixel(1270, 400), Opaque(255, 255, 255)) << "frame is 50 wide";
    EXPECT_GT(TextPixels(c.top, Opaque(0, 127, 127)), 10) << "value at top - 13";
  }
}

TEST_F(StripPixels, IdleStripIsDimmedButItsValueIsNot) {
  board_->mainVolume = 21.5f;  // shown as 21
  DrawMain(100, 100, 0);
  const int top = StripFillTop(21.5f);
  // 192 * 50/255 + 255 * 205/255, and black * 50/255 over white
  EXPECT_EQ(RowsOf(1240, Opaque(205, 243, 205)), (std::pair{top, 708}));
  EXPECT_EQ(Pixel(1220, 300), Opaque(205, 205, 205));
  EXPECT_GT(TextPixels(top, Opaque(0, 127, 127)), 10) << "full-strength text";
  // The text of 21.5 is the text of 21, not of 22, each read at its own
  // height beside the fill.
  auto valueText = [&](float level) {
    board_->mainVolume = level;
    DrawMain(100, 100, 0);
    const int at = StripFillTop(level);
    std::vector<std::uint32_t> pixels;
    // Not cut to the canvas as in TextPixels, so the level needs 13 rows free on both sides.
    for (int y = at - 13; y < at + 13; ++y) {
      for (int x = 1180; x < 1220; ++x) pixels.push_back(Pixel(x, y));
    }
    return pixels;
  };
  EXPECT_EQ(valueText(21.5f), valueText(21.0f));
  EXPECT_NE(valueText(21.5f), valueText(22.0f));
  // 21.6 goes up while 21.5 stays at 21, so the value is rounded, not truncated.
  EXPECT_EQ(valueText(21.6f), valueText(22.0f));
}

}  // namespace

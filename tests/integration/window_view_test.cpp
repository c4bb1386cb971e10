// Where the board's drawing lies in its window, and the pointer through
// that view: pixel for pixel where the window holds it, scaled to fit
// where it does not.
#include "platform/sdl/window_view.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowViewTest, TheWindowSizeFitsAScreenSmallerThanTheBoardAndNoOther) {
  const struct {
    int screenWidth, screenHeight, usableWidth, usableHeight;
    int width, height;
  } cases[] = {
      {1280, 720, 1280, 690, 1280, 720},  // as large as the board: as always
      {1920, 1080, 1920, 1040, 1280, 720},
      {1024, 768, 1024, 768, 1008, 567},  // the projector laptop: width-bound
      {1280, 600, 1280, 600, 981, 552},   // height-bound, less the title bar
      {1366, 700, 1366, 660, 1088, 612},
      {800, 600, 0, 0, 784, 441},  // no usable area known: the screen
      {0, 0, 0, 0, 1280, 720},     // no screen known
  };
  for (const auto& c : cases) {
    int width = 0;
    int height = 0;
    WindowSizeForScreen(1280, 720, c.screenWidth, c.screenHeight, c.usableWidth, c.usableHeight,
                        &width, &height);
    EXPECT_EQ(width, c.width) << c.screenWidth << "x" << c.screenHeight;
    EXPECT_EQ(height, c.height) << c.screenWidth << "x" << c.screenHeight;
  }
}

TEST(WindowViewTest, AWindowThatHoldsTheBoardShowsItUnscaledAFullScreenScalesIt) {
  const WindowView same = FitView(1280, 720, 1280, 720, true);
  EXPECT_TRUE(ViewIsUnscaled(same, 1280, 720));
  const WindowView larger = FitView(1280, 720, 1400, 800, false);
  EXPECT_TRUE(ViewIsUnscaled(larger, 1280, 720)) << "a larger window keeps the board in its corner";

  const WindowView full = FitView(1280, 720, 1920, 1200, true);  // 16:10
  EXPECT_EQ(full.x, 0);
  EXPECT_EQ(full.width, 1920);
  EXPECT_EQ(full.height, 1080);
  EXPECT_EQ(full.y, 60);
  const WindowView projector = FitView(1280, 720, 1024, 768, true);
  EXPECT_EQ(projector.width, 1024);
  EXPECT_EQ(projector.height, 576);
  EXPECT_EQ(projector.y, 96);
  const WindowView tall = FitView(1280, 720, 1280, 400, false);
  EXPECT_EQ(tall.height, 400);
  EXPECT_EQ(tall.width, 711);
  EXPECT_EQ(tall.x, 284);
}

TEST(WindowViewTest, ThePointerReadsTheBoardPixelUnderItScaledOrNot) {
  const WindowView unscaled = {0, 0, 1280, 720};
  const struct {
    WindowView view;
    int windowX, windowY, x, y;
  } cases[] = {
      {unscaled, 0, 0, 0, 0},
      {unscaled, 1279, 719, 1279, 719},
      {unscaled, -50, 900, -50, 900},  // outside: not clamped
      // 1008x567: 0.7875 of the board.
      {{0, 0, 1008, 567}, 0, 0, 0, 0},
      {{0, 0, 1008, 567}, 1007, 566, 1279, 719},
      {{0, 0, 1008, 567}, 504, 283, 640, 360},
      {{0, 0, 1008, 567}, -10, -10, -13, -13},
      {{0, 0, 1008, 567}, 1100, 600, 1397, 762},
      // Full screen 1024x768: 0.8, 96 rows of black above.
      {{0, 96, 1024, 576}, 120, 216, 150, 150},
      {{0, 96, 1024, 576}, 120, 50, 150, -57},
      // Full screen 1920x1080: 1.5.
      {{0, 0, 1920, 1080}, 225, 225, 150, 150},
      {{0, 0, 1920, 1080}, 1919, 1079, 1279, 719},
  };
  for (const auto& c : cases) {
    int x = c.windowX;
    int y = c.windowY;
    WindowToCanvas(c.view, 1280, 720, &x, &y);
    EXPECT_EQ(x, c.x) << c.view.width << " at " << c.windowX;
    EXPECT_EQ(y, c.y) << c.view.width << " at " << c.windowY;
  }
}

}  // namespace

/*
 * Fits a drawing into a window, turns window pixels into drawing pixels and picks a window size
 * for a screen. WindowSizeForScreen takes its size from FitView, and WindowToCanvas undoes the
 * scaling of a view that FitView made. All of it is arithmetic on the arguments, with no state
 * kept between calls.
 */
#include "platform/sdl/window_view.h"

#include <algorithm>

namespace {

// Room left for the window manager's frame and title bar around a window
// made smaller than the drawing.
constexpr int kFrameRoomX = 16;
constexpr int kFrameRoomY = 48;

long long FloorDivide(long long a, long long b) {
  const long long q = a / b;
  // Division in C++ rounds toward zero; this rounds down, so -1 / 2 gives -1 instead of 0 and
  // points left of the view don't fold onto pixel 0.
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

WindowView FitView(int canvasWidth, int canvasHeight, int windowWidth, int windowHeight,
                   bool allowScaleUp) {
  if (canvasWidth <= 0 || canvasHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) {
    return {0, 0, canvasWidth, canvasHeight};
  }
  const bool fits = windowWidth >= canvasWidth && windowHeight >= canvasHeight;
  if (fits && (!allowScaleUp || (windowWidth == canvasWidth && windowHeight == canvasHeight))) {
    return {0, 0, canvasWidth, canvasHeight};
  }
  // The larger of the two sides that fit: width-bound or height-bound.
  WindowView view{};
  // Compares the shapes by cross products, in 64 bits against overflow. For 800x600 in 400x600,
  // 240000 <= 480000 makes it width-bound: 400x300 at y 150.
  if (static_cast<long long>(windowWidth) * canvasHeight <=
      static_cast<long long>(windowHeight) * canvasWidth) {
    view.width = windowWidth;
    view.height =
        static_cast<int>(static_cast<long long>(canvasHeight) * windowWidth / canvasWidth);
  } else {
    view.height = windowHeight;
    view.width =
        static_cast<int>(static_cast<long long>(canvasWidth) * windowHeight / canvasHeight);
  }
  // Very flat or narrow drawings can round down to 0.
  view.width = std::max(view.width, 1);
  view.height = std::max(view.height, 1);
  view.x = (windowWidth - view.width) / 2;
  view.y = (windowHeight - view.height) / 2;
  return view;
}

bool ViewIsUnscaled(const WindowView& view, int canvasWidth, int canvasHeight) {
  return view.x == 0 && view.y == 0 && view.width == canvasWidth && view.height == canvasHeight;
}

void WindowToCanvas(const WindowView& view, int canvasWidth, int canvasHeight, int* x, int* y) {
  if (ViewIsUnscaled(view, canvasWidth, canvasHeight) || view.width <= 0 || view.height <= 0) {
    return;
  }
  // The drawing pixel whose area holds the window pixel's centre.
  *x = static_cast<int>(FloorDivide((2LL * (*x - view.x) + 1) * canvasWidth, 2LL * view.width));
  *y = static_cast<int>(FloorDivide((2LL * (*y - view.y) + 1) * canvasHeight, 2LL * view.height));
}

void WindowSizeForScreen(int canvasWidth, int canvasHeight, int screenWidth, int screenHeight,
                         int usableWidth, int usableHeight, int* width, int* height) {
  *width = canvasWidth;
  *height = canvasHeight;
  if (screenWidth <= 0 || screenHeight <= 0) return;
  if (screenWidth >= canvasWidth && screenHeight >= canvasHeight) return;
  if (usableWidth <= 0 || usableHeight <= 0) {
    usableWidth = screenWidth;
    usableHeight = screenHeight;
  }
  const int roomWidth = std::max(std::min(usableWidth, screenWidth) - kFrameRoomX, 1);
  const int roomHeight = std::max(std::min(usableHeight, screenHeight) - kFrameRoomY, 1);
  // An 800x600 drawing on a fully usable 800x500 screen has 784x452 of room and gets 602x452.
  const WindowView view = FitView(canvasWidth, canvasHeight, roomWidth, roomHeight, false);
  *width = view.width;
  *height = view.height;
}

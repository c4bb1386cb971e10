// Where the board's drawing lies in its window: unscaled where the window
// holds it whole, else scaled to fit, keeping its shape. Window pixels
// and drawing pixels are converted both ways here.
#pragma once

struct WindowView {
  int x;  // the drawing's top-left in the window
  int y;
  int width;  // its size in the window
  int height;
};

// The view of a canvasWidth x canvasHeight drawing in a window of the
// given size: unscaled at (0, 0) when the window is at least as large
// (allowScaleUp false), else as large as fits, centred.
WindowView FitView(int canvasWidth, int canvasHeight, int windowWidth, int windowHeight,
                   bool allowScaleUp);
// True when the view shows the drawing pixel for pixel.
bool ViewIsUnscaled(const WindowView& view, int canvasWidth, int canvasHeight);
// A window pixel as the drawing pixel under it (not clamped: outside the
// view it runs on past the drawing's edges).
void WindowToCanvas(const WindowView& view, int canvasWidth, int canvasHeight, int* x, int* y);
// The window's size for a screen: the drawing's own size when the screen
// is at least that large, else scaled down to fit the usable area less
// room for the window's frame.
void WindowSizeForScreen(int canvasWidth, int canvasHeight, int screenWidth, int screenHeight,
                         int usableWidth, int usableHeight, int* width, int* height);

// The window layer's current view, for the parts that read window pixels
// (drops): the point converted in place.
void WindowPointToCanvas(int* x, int* y);

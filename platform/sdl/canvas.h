// The software canvas: the back buffer and the images, drawn pixel-exact.
// Back-buffer drawing is kept as a list of operations and rasterised when
// the frame is presented; a frame whose list equals the one on screen costs
// nothing to show again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"

// 8-bit coverage of a run of text, as the fonts lay it out.
struct TextCoverage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> alpha;  // width * height
};

void CanvasStart(int width, int height);
void CanvasStop();
void CanvasSetBackground(Colour colour);
void CanvasDrawText(int x, int y, Colour colour, std::shared_ptr<const TextCoverage> text);

// True when the frame drawn since the last present differs from the one on
// screen (or the screen needs drawing again).
bool CanvasFrameChanged();
// Rasterises the pending frame into the back buffer and starts a new one.
// Returns the back buffer's pixels (0xAARRGGBB, opaque), width * height.
const std::uint32_t* CanvasFinishFrame(bool rasterise);
// The screen must be drawn again (exposed, restored).
void CanvasInvalidate();

// A part of the back buffer: [x, x + width) by [y, y + height).
struct CanvasPart {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
// The parts the last CanvasFinishFrame(true) drew again, apart from each
// other (the whole back buffer when it drew all of it): the only pixels
// that changed since the frame before it.
const std::vector<CanvasPart>& CanvasDrawnParts();

// Reads a pixel as it stands after everything drawn so far (0xAARRGGBB;
// images with alpha are premultiplied). False outside the target.
bool CanvasReadPixel(int target, int x, int y, std::uint32_t* argb);

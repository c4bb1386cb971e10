// What the last frame drew of a button's marks on the fake platform, and
// whether anything drawn after them covers them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fake/fake_platform.h"
#include "slots/button_rect.h"

// A mark drawn on the back buffer inside a button: an image holding text
// (its name, length, level, a countdown's glyph: as wide as its text, as
// high as the image) or a bar's rect. The ends are outside.
struct DrawnMark {
  std::size_t draw;  // its place in fake.draws
  int x1, y1, x2, y2;
  bool bar;
};

std::vector<DrawnMark> MarksDrawnIn(const ButtonRect& rect);
// Each place where a rect of colour drawn after a mark inside rect covers
// any of its pixels (a filled rect its area, an outline its edges), said
// in words; empty when none does.
std::vector<std::string> MarksCoveredBy(const ButtonRect& rect, Colour colour);

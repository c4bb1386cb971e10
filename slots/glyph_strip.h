// A font's characters drawn once each into an image of their own, with
// their advances: a text made only of them is then put together from those
// images, a few image draws, instead of being laid out by the font again.
// The countdowns of playing buttons change up to ten times a second.
#pragma once

#include "platform/platform.h"

constexpr int kGlyphStripLimit = 16;

struct GlyphStrip {
  int count;  // 0 while not made
  char characters[kGlyphStripLimit + 1];
  int images[kGlyphStripLimit];
  int advances[kGlyphStripLimit];
  int tails[kGlyphStripLimit];  // how much wider the text is when it ends with it
};

// The characters a countdown is written with.
constexpr const char kCountdownCharacters[] = "0123456789:.";
// The images of the board's countdown strip.
constexpr int kCountdownGlyphImages = sizeof kCountdownCharacters - 1;

// Draws each of characters (single bytes, at most kGlyphStripLimit) in
// font, height pixels high, in colour. False, with the strip left empty,
// when an image could not be made.
bool MakeGlyphStrip(GlyphStrip* strip, const char* characters, int font, int height, Colour colour);
// True when every character of text is in the strip.
bool GlyphStripHas(const GlyphStrip& strip, const char* text);
// The width of text drawn from the strip, as the font measures it: the sum
// of its advances and its last character's tail.
int GlyphStripWidth(const GlyphStrip& strip, const char* text);
// Draws text from the strip into the current draw target with the top-left
// of its first character cell at (x, y), as the font would draw it. Only
// for a text GlyphStripHas.
void DrawGlyphStrip(const GlyphStrip& strip, int x, int y, const char* text);

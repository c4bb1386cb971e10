/*
 * Draws each character of a small set once into an image of its own and puts texts together from
 * those images. MakeGlyphStrip measures and draws them; the other calls find each character by its
 * place in the strip and step by its advance.
 */
#include "slots/glyph_strip.h"

#include <cstring>

namespace {

int IndexOf(const GlyphStrip& strip, char c) {
  for (int i = 0; i < strip.count; ++i) {
    if (strip.characters[i] == c) return i;
  }
  return -1;
}

}  // namespace

bool MakeGlyphStrip(GlyphStrip* strip, const char* characters, int font, int height,
                    Colour colour) {
  *strip = GlyphStrip{};
  const int count = static_cast<int>(std::strlen(characters));
  if (count > kGlyphStripLimit || font < 0 || height <= 0) return false;
  GlyphStrip made{};
  for (int i = 0; i < count; ++i) {
    const char text[2] = {characters[i], '\0'};
    const char twice[3] = {characters[i], characters[i], '\0'};
    // A text is as wide as its advances and the last one's tail: a face
    // made bold by the font's rendering reaches past its last advance.
    const int alone = FormattedTextWidth(font, "%s", text);
    // Two characters less one leave the advance: widths of 9 for "0" and 17 for "00" give an
    // advance of 8 and a tail of 1.
    const int advance = FormattedTextWidth(font, "%s", twice) - alone;
    // As wide as the character alone is drawn: its ink and no more.
    const int image = advance > 0 && alone >= advance ? MakeImage(alone, height, 1) : -1;
    if (image == -1) {
      // The target may still be the image of the character before.
      SetDrawTarget(kBackBuffer);
      return false;
    }
    SetDrawTarget(image);
    ClearDrawTarget();
    DrawFormattedText(0, 0, colour, font, "%s", text);
    made.characters[i] = characters[i];
    made.images[i] = image;
    made.advances[i] = advance;
    made.tails[i] = alone - advance;
  }
  SetDrawTarget(kBackBuffer);
  made.count = count;
  *strip = made;
  return true;
}

bool GlyphStripHas(const GlyphStrip& strip, const char* text) {
  // Without this an empty text would pass for a strip that was not made.
  if (strip.count == 0) return false;
  for (const char* c = text; *c != '\0'; ++c) {
    if (IndexOf(strip, *c) == -1) return false;
  }
  return true;
}

int GlyphStripWidth(const GlyphStrip& strip, const char* text) {
  int width = 0;
  int tail = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    const int i = IndexOf(strip, *c);
    if (i == -1) continue;
    width += strip.advances[i];
    // Only the last character's tail counts, as the next one is drawn over the tails before it.
    tail = strip.tails[i];
  }
  return width + tail;
}

void DrawGlyphStrip(const GlyphStrip& strip, int x, int y, const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    const int i = IndexOf(strip, *c);
    if (i == -1) continue;
    DrawImage(x, y, strip.images[i], 1);
    x += strip.advances[i];
  }
}

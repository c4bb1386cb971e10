/*
 * Builds a 32 by 32 icon from rows of letters, each letter standing for a colour. The pixels are
 * worked out on the first request and kept, so the returned pointer stays good while the program
 * runs.
 */
#include "resources/icon.h"

#include <array>

namespace {

constexpr int kIconId = 101;
// kArt needs this many rows of this many characters, as Expand reads them by index and looks for
// no end.
constexpr int kSize = 32;

// Four pads on a dark plate; the red one carries a note.
constexpr const char* kArt[kSize] = {
    "................................", "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
    ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.", ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.",
    ".kkkgggggggggggkkrrrrrrrrrrrkkk.", ".kkkgggggggggggkkrrrrrrrrrrrkkk.",
    ".kkkgggggggggggkkrrrrrrwwwwrkkk.", ".kkkgggggggggggkkrrrrrrwwrrrkkk.",
    ".kkkgggggggggggkkrrrrrrwwrrrkkk.", ".kkkgggggggggggkkrrrrrrwwrrrkkk.",
    ".kkkgggggggggggkkrrrrrrwwrrrkkk.", ".kkkgggggggggggkkrrrwwwwwrrrkkk.",
    ".kkkgggggggggggkkrrrwwwwrrrrkkk.", ".kkkgggggggggggkkrrrwwwwrrrrkkk.",
    ".kkkgggggggggggkkrrrrrrrrrrrkkk.", ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.",
    ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.", ".kkkmmmmmmmmmmmkkgggggggggggkkk.",
    ".kkkmmmmmmmmmmmkkgggggggggggkkk.", ".kkkmmmmmmmmmmmkkgggggggggggkkk.",
    ".kkkmmmmmmmmmmmkkgggggggggggkkk.", ".kkkmmmmmmmmmmmkkgggggggggggkkk.",
    ".kkkmmmmmmmmmmmkkgggggggggggkkk.", ".kkkmmmmmmmmmmmkkgggggggggggkkk.",
    ".kkkmmmmmmmmmmmkkgggggggggggkkk.", ".kkkmmmmmmmmmmmkkgggggggggggkkk.",
    ".kkkmmmmmmmmmmmkkgggggggggggkkk.", ".kkkmmmmmmmmmmmkkgggggggggggkkk.",
    ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.", ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.",
    "..kkkkkkkkkkkkkkkkkkkkkkkkkkkk..", "................................"};

// Alpha is the top byte: the five letters give opaque colours, any other character, such as '.', a
// fully transparent pixel.
std::uint32_t ColourOf(char c) {
  switch (c) {
    case 'k':
      return 0xFF202830u;
    case 'g':
      return 0xFF00E000u;
    case 'r':
      return 0xFFE00000u;
    case 'm':
      return 0xFFE000E0u;
    case 'w':
      return 0xFFFFFFFFu;
    default:
      return 0x00000000u;
  }
}

// Rows follow one another, top first: the 'g' at x 4, y 4 becomes 0xFF00E000 at index 4 * 32 + 4 =
// 132.
std::array<std::uint32_t, kSize * kSize> Expand() {
  std::array<std::uint32_t, kSize * kSize> pixels{};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) pixels[y * kSize + x] = ColourOf(kArt[y][x]);
  }
  return pixels;
}

}  // namespace

const IconImage* FindIconResource(int id) {
  if (id != kIconId) return nullptr;
  static const std::array<std::uint32_t, kSize* kSize> pixels = Expand();
  // Only points into pixels, which therefore has to be static too and set up first.
  static const IconImage icon{kSize, kSize, pixels.data()};
  return &icon;
}

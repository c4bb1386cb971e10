// The program's window icon, embedded in the binary under resource id 101.
#pragma once

#include <cstdint>

struct IconImage {
  int width;
  int height;
  const std::uint32_t* pixels;  // 0xAARRGGBB, rows top to bottom
};

// The icon with this id, or null.
const IconImage* FindIconResource(int id);

// Writes the program's embedded window icon as a PNG file, each icon pixel
// made a square of SIZE/32 pixels, for the desktop's icon theme.
//   icon_png SIZE OUT.png      (SIZE a multiple of the icon's width)
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resources/icon.h"

namespace {

constexpr int kIconResourceId = 101;

void PutBigEndian(std::string* out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>(value >> shift));
}

void PutChunk(std::string* out, const char* type, const std::string& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  *out += typed;
  const auto* bytes = reinterpret_cast<const Bytef*>(typed.data());
  PutBigEndian(out, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(typed.size()))));
}

// RGBA rows, each led by filter type 0, of the icon scaled by scale.
std::string ScaledRows(const IconImage& icon, int scale) {
  std::string rows;
  for (int y = 0; y < icon.height * scale; ++y) {
    rows.push_back('\0');
    for (int x = 0; x < icon.width * scale; ++x) {
      const std::uint32_t argb = icon.pixels[(y / scale) * icon.width + x / scale];
      for (int shift : {16, 8, 0, 24}) rows.push_back(static_cast<char>(argb >> shift));
    }
  }
  return rows;
}

bool EncodePng(const IconImage& icon, int scale, std::string* png) {
  const std::string rows = ScaledRows(icon, scale);
  uLongf packedSize = compressBound(rows.size());
  std::vector<Bytef> packed(packedSize);
  if (compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                rows.size(), 9) != Z_OK) {
    return false;
  }
  *png = "\x89PNG\r\n\x1a\n";
  std::string header;
  PutBigEndian(&header, static_cast<std::uint32_t>(icon.width * scale));
  PutBigEndian(&header, static_cast<std::uint32_t>(icon.height * scale));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
  PutChunk(png, "IEND", "");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const IconImage* icon = FindIconResource(kIconResourceId);
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (icon == nullptr || size <= 0 || size % icon->width != 0) {
    std::fprintf(stderr, "usage: icon_png SIZE OUT.png (SIZE a multiple of 32)\n");
    return 2;
  }
  std::string png;
  if (!EncodePng(*icon, size / icon->width, &png)) return 1;
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 1;
  const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}

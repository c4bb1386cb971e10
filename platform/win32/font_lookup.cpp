#include "platform/win32/font_lookup.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/wide_text.h"

namespace {

constexpr DWORD kCollectionTag = 0x66637474;  // 'ttcf', as GetFontData reads it

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
  if (at + 4 > bytes.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

bool ReadTable(HDC dc, DWORD table, std::string* bytes) {
  const DWORD size = GetFontData(dc, table, 0, nullptr, 0);
  if (size == GDI_ERROR || size == 0) return false;
  bytes->assign(size, '\0');
  return GetFontData(dc, table, 0, &(*bytes)[0], size) == size;
}

// In a collection, the face whose table directory is the one GDI gives for
// the selected font; 0 when none matches.
int FaceInCollection(const std::string& collection, const std::string& face) {
  const std::uint32_t count = BigEndian32(collection, 8);
  const std::size_t directory = 12 + 16 * std::size_t{BigEndian32(face, 4) >> 16};
  for (std::uint32_t i = 0; i < count && i < 256; ++i) {
    const std::size_t offset = BigEndian32(collection, 12 + 4 * std::size_t{i});
    if (offset + directory <= collection.size() && directory <= face.size() &&
        std::memcmp(collection.data() + offset, face.data(), directory) == 0) {
      return static_cast<int>(i);
    }
  }
  return 0;
}

}  // namespace

bool FindFontBytes(const char* face, std::string* bytes, int* index) {
  if (face == nullptr || bytes == nullptr || index == nullptr) return false;
  HFONT font = CreateFontW(-32, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                           OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_DONTCARE,
                           WideFromUtf8(face).c_str());
  if (font == nullptr) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  bool found = false;
  if (dc != nullptr) {
    HGDIOBJ before = SelectObject(dc, font);
    std::string single;
    std::string collection;
    if (ReadTable(dc, kCollectionTag, &collection) &&
        BigEndian32(collection, 0) == kCollectionTag && ReadTable(dc, 0, &single)) {
      *index = FaceInCollection(collection, single);
      *bytes = std::move(collection);
      found = true;
    } else if (ReadTable(dc, 0, &single)) {
      *index = 0;
      *bytes = std::move(single);
      found = true;
    }
    SelectObject(dc, before);
    DeleteDC(dc);
  }
  DeleteObject(font);
  return found;
}

// The face a font handle asks for, as GDI has it installed: its data handed
// to SDL_ttf in memory (a collection whole, with the face's index in it).
#include "platform/desktop/font_lookup.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "platform/win32/wide_text.h"

namespace {

constexpr DWORD kCollectionTag = 0x66637474;  // 'ttcf', as GetFontData reads it

std::uint32_t BigEndian32(const std::vector<unsigned char>& bytes, std::size_t at) {
  if (at + 4 > bytes.size()) return 0;
  const unsigned char* p = bytes.data() + at;
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

bool ReadTable(HDC dc, DWORD table, std::vector<unsigned char>* bytes) {
  const DWORD size = GetFontData(dc, table, 0, nullptr, 0);
  if (size == GDI_ERROR || size == 0) return false;
  bytes->assign(size, 0);
  return GetFontData(dc, table, 0, bytes->data(), size) == size;
}

// In a collection, the face whose table directory is the one GDI gives for
// the selected font; 0 when none matches.
int FaceInCollection(const std::vector<unsigned char>& collection,
                     const std::vector<unsigned char>& face) {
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

// GDI's choice for the face with the Japanese character set: the face
// itself, or the system's substitute that covers Japanese.
bool FaceData(const wchar_t* face, FontFace* found) {
  HFONT font =
      CreateFontW(-32, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                  OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_DONTCARE, face);
  if (font == nullptr) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  bool got = false;
  if (dc != nullptr) {
    HGDIOBJ before = SelectObject(dc, font);
    std::vector<unsigned char> single;
    std::vector<unsigned char> collection;
    if (ReadTable(dc, kCollectionTag, &collection) &&
        BigEndian32(collection, 0) == kCollectionTag && ReadTable(dc, 0, &single)) {
      found->index = FaceInCollection(collection, single);
      found->bytes = std::move(collection);
      got = true;
    } else if (ReadTable(dc, 0, &single)) {
      found->index = 0;
      found->bytes = std::move(single);
      got = true;
    }
    SelectObject(dc, before);
    DeleteDC(dc);
  }
  DeleteObject(font);
  return got;
}

}  // namespace

bool LookUpFontFace(const char* face, FontFace* found) {
  if (face == nullptr || found == nullptr) return false;
  *found = FontFace{};
  // A face GDI does not know at all still gives a Japanese one: the
  // character set leads its choice.
  return FaceData(WideFromUtf8(face).c_str(), found) || FaceData(L"", found);
}

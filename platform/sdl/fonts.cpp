/*
 * Opens fonts through SDL_ttf and turns printf-style text into widths or into 8-bit coverage for
 * the canvas. A font is known outside by its index in one shared list, and measuring and drawing
 * both go through that index to the same open face. Each font keeps its own caches of widths and
 * laid-out text, keyed by the formatted string, so a repeated label is neither measured nor
 * rendered again. FontsStart must succeed before a font can be created, and FontsStop ends every
 * handle.
 */
#include "platform/sdl/fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdarg>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/format_text.h"
#include "platform/desktop/font_lookup.h"
#include "platform/platform.h"
#include "platform/sdl/canvas.h"

namespace {

// Entries per font and per cache; a full cache is emptied whole before the next insert, so it
// never grows past this.
constexpr size_t kTextCacheLimit = 1024;

struct Font {
  TTF_Font* face = nullptr;
  // The face's data when the system handed it over in memory; SDL_ttf reads
  // from it for as long as the font is open.
  std::shared_ptr<std::vector<unsigned char>> bytes;
  // Shared with the canvas, which may still hold a text in its pending frame after the cache has
  // been emptied.
  std::map<std::string, std::shared_ptr<const TextCoverage>> cache;
  // The widths asked for: the board measures the same few labels on every
  // frame, and laying a text out again for its width costs more than the
  // rest of an unchanged frame.
  std::map<std::string, int> widths;
};

bool started = false;
std::vector<Font> fonts;

// The pointer leads into the vector, so it holds only until the next font is added or the list is
// cleared.
Font* FontOf(int handle) {
  if (handle < 0 || handle >= static_cast<int>(fonts.size()) || fonts[handle].face == nullptr) {
    return nullptr;
  }
  return &fonts[handle];
}

// Colour is no part of the key: the text is rendered white and only its alpha is kept, so one
// layout serves every colour it is drawn in. Empty text gives coverage of 0 by 0.
std::shared_ptr<const TextCoverage> Layout(Font* font, const std::string& text) {
  auto found = font->cache.find(text);
  if (found != font->cache.end()) return found->second;
  auto coverage = std::make_shared<TextCoverage>();
  if (!text.empty()) {
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended(font->face, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (surface != nullptr) {
      SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(surface);
      if (argb != nullptr) {
        coverage->width = argb->w;
        coverage->height = argb->h;
        coverage->alpha.resize(static_cast<size_t>(argb->w) * argb->h);
        SDL_LockSurface(argb);
        for (int y = 0; y < argb->h; ++y) {
          // Rows are stepped by pitch, since a surface may pad them beyond width * 4 bytes, while
          // the coverage is packed without gaps.
          const auto* row = reinterpret_cast<const Uint32*>(
              static_cast<const Uint8*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch);
          for (int x = 0; x < argb->w; ++x) {
            coverage->alpha[static_cast<size_t>(y) * argb->w + x] =
                static_cast<std::uint8_t>(row[x] >> 24);
          }
        }
        SDL_UnlockSurface(argb);
        SDL_FreeSurface(argb);
      }
    }
  }
  if (font->cache.size() >= kTextCacheLimit) font->cache.clear();
  font->cache.emplace(text, coverage);
  return coverage;
}

std::string Format(const char* format, va_list args) {
  char text[kFormattedTextLimit + 1];
  FormatText(text, sizeof text, format, args);
  return text;
}

}  // namespace

bool FontsStart() {
  if (started) return true;
  if (TTF_Init() != 0) return false;
  started = true;
  return true;
}

// Faces are closed before the list is cleared, because clearing frees the bytes an in-memory face
// reads from; TTF_Quit comes after the last close.
void FontsStop() {
  for (Font& font : fonts) {
    if (font.face != nullptr) TTF_CloseFont(font.face);
  }
  fonts.clear();
  if (started) TTF_Quit();
  started = false;
}

int CreateFontToHandle(const char* face, int size, int thickness, int, int, int, int italic) {
  if (!started || face == nullptr || size <= 0 || size > 512) return -1;
  FontFace found;
  if (!LookUpFontFace(face, &found)) return -1;
  std::shared_ptr<std::vector<unsigned char>> bytes;
  TTF_Font* ttf = nullptr;
  if (!found.bytes.empty()) {
    bytes = std::make_shared<std::vector<unsigned char>>(std::move(found.bytes));
    // The stream reads the vector's data in place. The 1 passed on the next line hands the stream
    // itself to SDL_ttf to close.
    SDL_RWops* memory = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    if (memory != nullptr) ttf = TTF_OpenFontIndexRW(memory, 1, size, found.index);
  } else {
    ttf = TTF_OpenFontIndex(found.file.c_str(), size, found.index);
  }
  if (ttf == nullptr) return -1;
  TTF_SetFontKerning(ttf, 0);
  TTF_SetFontHinting(ttf, TTF_HINTING_LIGHT);
  // The default thickness is a semi-bold weight; faces without a bold cut
  // are emboldened.
  int style = italic != 0 ? TTF_STYLE_ITALIC : TTF_STYLE_NORMAL;
  // Thickness counts in hundreds: 5 gives 500 and is left as it is, 6 gives 600 and is emboldened
  // unless the face's style name already contains "Bold".
  const int weight = thickness < 0 ? 600 : thickness * 100;
  if (weight >= 600 &&
      std::string(TTF_FontFaceStyleName(ttf) ? TTF_FontFaceStyleName(ttf) : "").find("Bold") ==
          std::string::npos) {
    style |= TTF_STYLE_BOLD;
  }
  TTF_SetFontStyle(ttf, style);
  Font font;
  font.face = ttf;
  font.bytes = std::move(bytes);
  fonts.push_back(std::move(font));
  // Fonts are only appended until FontsStop, so an index stays valid as a handle.
  return static_cast<int>(fonts.size()) - 1;
}

int FormattedTextWidth(int handle, const char* format, ...) {
  Font* font = FontOf(handle);
  if (font == nullptr || format == nullptr) return -1;
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  auto found = font->widths.find(text);
  if (found != font->widths.end()) return found->second;
  int width = 0;
  // A failed measurement returns before the insert, so it is tried again on the next call.
  if (!text.empty() && TTF_SizeUTF8(font->face, text.c_str(), &width, nullptr) != 0) return -1;
  if (font->widths.size() >= kTextCacheLimit) font->widths.clear();
  font->widths.emplace(text, width);
  return width;
}

int DrawFormattedText(int x, int y, Colour colour, int handle, const char* format, ...) {
  Font* font = FontOf(handle);
  if (font == nullptr || format == nullptr) return -1;
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  CanvasDrawText(x, y, colour, Layout(font, text));
  return 0;
}

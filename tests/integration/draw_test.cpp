// Drawing on the real layer, read back pixel by pixel.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "platform/desktop/font_lookup.h"
#include "platform/sdl/fonts.h"
#include "slots/glyph_strip.h"

namespace {

using Drawing = KitTest;

int Channel(std::uint32_t argb, int shift) {
  return static_cast<int>((argb >> shift) & 255);
}

TEST_F(Drawing, FilledRectLeavesOutRightAndBottomEdges) {
  DrawRect(10, 20, 15, 23, MakeColour(255, 0, 0), 1);
  DrawRect(40, 40, 40, 50, MakeColour(255, 0, 0), 1);  // no width: nothing
  struct Case {
    int x, y;
    bool red;
  } cases[] = {{10, 20, true}, {14, 22, true},  {15, 20, false}, {10, 23, false},
               {9, 20, false}, {10, 19, false}, {40, 45, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Pixel(c.x, c.y), c.red ? Opaque(255, 0, 0) : Opaque(255, 255, 255))
        << c.x << "," << c.y;
  }
}

TEST_F(Drawing, OutlineIsTheOnePixelBorderOfTheSameAreaEachPixelOnce) {
  SetBlendMode(kBlendAlpha, 128);
  DrawRect(100, 100, 110, 105, MakeColour(0, 0, 0), 0);
  SetBlendMode(kBlendAlpha, 255);
  const std::uint32_t edge = Pixel(105, 100);
  EXPECT_NE(edge, Opaque(255, 255, 255));
  for (auto [x, y] : {std::pair{100, 100},
                      {109, 100},
                      {100, 104},
                      {109, 104},
                      {100, 102},
                      {109, 102},
                      {105, 104}}) {
    EXPECT_EQ(Pixel(x, y), edge) << x << "," << y << " blended exactly once";
  }
  for (auto [x, y] : {std::pair{101, 101}, {108, 103}, {110, 100}, {100, 105}}) {
    EXPECT_EQ(Pixel(x, y), Opaque(255, 255, 255)) << x << "," << y;
  }
}

TEST_F(Drawing, AlphaBlendMixesByOpacity) {
  DrawRect(0, 0, 50, 50, MakeColour(0, 0, 0), 1);
  SetBlendMode(kBlendAlpha, 50);
  DrawRect(0, 0, 100, 10, MakeColour(0, 192, 0), 1);
  SetBlendMode(kBlendAlpha, 255);
  // over black: 192 * 50 / 255 = 37.6; over white: 192*50/255 + 255*205/255
  EXPECT_EQ(Pixel(5, 5), Opaque(0, 38, 0));
  EXPECT_EQ(Pixel(75, 5), Opaque(205, 243, 205));
  DrawRect(0, 20, 10, 30, MakeColour(10, 20, 30), 1);
  EXPECT_EQ(Pixel(5, 25), Opaque(10, 20, 30)) << "opacity 255 draws opaque";
}

TEST_F(Drawing, DrawingIsClippedToTheTarget) {
  DrawRect(-50, -50, 5, 5, MakeColour(0, 0, 255), 1);
  DrawRect(1275, 715, 2000, 2000, MakeColour(0, 0, 255), 1);
  EXPECT_EQ(Pixel(0, 0), Opaque(0, 0, 255));
  EXPECT_EQ(Pixel(1279, 719), Opaque(0, 0, 255));
  const int image = MakeImage(20, 10, 1);
  ASSERT_GE(image, 0);
  SetDrawTarget(image);
  ClearDrawTarget();
  DrawRect(-5, 5, 100, 100, MakeColour(255, 0, 0), 1);
  SetDrawTarget(kBackBuffer);
  EXPECT_EQ(Pixel(19, 9, image), Opaque(255, 0, 0));
  EXPECT_EQ(Pixel(0, 4, image), 0u) << "cleared image is fully transparent";
  DrawImage(600, 300, image, 1);
  EXPECT_EQ(Pixel(610, 306), Opaque(255, 0, 0));
  EXPECT_EQ(Pixel(610, 304), Opaque(255, 255, 255)) << "transparent part shows the back";
  EXPECT_EQ(Pixel(620, 306), Opaque(255, 255, 255)) << "image is 20 wide";
  // An image partly off the target's top left corner: only its part inside
  // is drawn.
  DrawImage(-10, -5, image, 1);
  EXPECT_EQ(Pixel(9, 4), Opaque(255, 0, 0)) << "the image's last pixel, at 9,4";
  EXPECT_EQ(Pixel(10, 4), Opaque(255, 255, 255)) << "past the image, the back";
}

TEST_F(Drawing, TextInATransparentImageHasNoDarkFringeOverABox) {
  const int font = CreateFontToHandle("ＭＳ ゴシック", 18, -1, kFontAntialiased);
  ASSERT_GE(font, 0);
  const int image = MakeImage(170, 18, 1);
  SetDrawTarget(image);
  ClearDrawTarget();
  DrawFormattedText(0, 0, MakeColour(0, 127, 127), font, "%s", "ドラム drum.roll W");
  SetDrawTarget(kBackBuffer);
  DrawRect(30, 30, 200, 173, MakeColour(0, 255, 0), 1);
  DrawImage(30, 48, image, 1);
  int partial = 0, full = 0;
  for (int y = 48; y < 66; ++y) {
    for (int x = 30; x < 200; ++x) {
      const std::uint32_t p = Pixel(x, y);
      // Every pixel lies between the box colour and the text colour.
      ASSERT_EQ(Channel(p, 16), 0) << x << "," << y;
      ASSERT_GE(Channel(p, 8), 126) << x << "," << y;
      ASSERT_LE(Channel(p, 0), 128) << x << "," << y;
      if (p == Opaque(0, 127, 127)) ++full;
      if (p != Opaque(0, 127, 127) && p != Opaque(0, 255, 0)) ++partial;
    }
  }
  EXPECT_GT(full, 20);
  EXPECT_GT(partial, 20) << "anti-aliased edges";
}

// A countdown put together from the glyph strip is the same text as the
// font draws it: as wide, its ink on the same pixels, the same coverage but
// at a few pixels where two glyphs touch; over a button, likewise.
TEST_F(Drawing, ACountdownFromTheGlyphStripIsTheFontsOwnText) {
  const int font = CreateFontToHandle("ＭＳ ゴシック", 40, -1, kFontAntialiased);
  ASSERT_GE(font, 0);
  GlyphStrip strip{};
  ASSERT_TRUE(MakeGlyphStrip(&strip, kCountdownCharacters, font, 40, MakeColour(0, 0, 0)));
  EXPECT_FALSE(GlyphStripHas(strip, "ループ"));
  EXPECT_FALSE(GlyphStripHas(strip, "1:0x"));
  const int whole = MakeImage(170, 40, 1);
  const int put = MakeImage(170, 40, 1);
  for (const char* text : {"0:09.2", "0:00.1", "12:34", "3:58", "59:59", "0:05.0", "1:07"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(GlyphStripHas(strip, text));
    EXPECT_EQ(GlyphStripWidth(strip, text), FormattedTextWidth(font, "%s", text));
    SetDrawTarget(whole);
    ClearDrawTarget();
    DrawFormattedText(0, 0, MakeColour(0, 0, 0), font, "%s", text);
    SetDrawTarget(put);
    ClearDrawTarget();
    DrawGlyphStrip(strip, 0, 0, text);
    SetDrawTarget(kBackBuffer);
    int ink = 0, differ = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 170; ++x) {
        const std::uint32_t a = Pixel(x, y, whole);
        if (a >> 24 != 0) ++ink;
        const std::uint32_t b = Pixel(x, y, put);
        // Ink in the same places; only where two glyphs' inks touch may
        // the coverage be summed a little differently.
        ASSERT_EQ(a >> 24 != 0, b >> 24 != 0) << x << "," << y;
        if (a != b) ++differ;
      }
    }
    EXPECT_GT(ink, 100) << "the text was drawn";
    EXPECT_LE(differ, 4) << "of " << ink << " pixels of ink";
  }
  // Over a button, where the board draws it.
  ClearDrawTarget();
  DrawRect(0, 0, 170, 50, MakeColour(255, 0, 0), 1);
  DrawImage(0, 0, whole, 1);
  DrawRect(200, 0, 370, 50, MakeColour(255, 0, 0), 1);
  DrawImage(200, 0, put, 1);
  int differ = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 170; ++x) differ += Pixel(x, y) != Pixel(200 + x, y) ? 1 : 0;
  }
  EXPECT_LE(differ, 4);
}

TEST_F(Drawing, JapaneseFaceIsMatchedAndSizedByCharacterHeight) {
  FontFace face;
  ASSERT_TRUE(LookUpFontFace("ＭＳ ゴシック", &face));
  ASSERT_TRUE(!face.file.empty() || !face.bytes.empty());
  const int label = CreateFontToHandle("ＭＳ ゴシック", 26, -1, kFontAntialiased);
  const int name = CreateFontToHandle("ＭＳ ゴシック", 18, -1, kFontAntialiased);
  ASSERT_GE(label, 0);
  const int width = FormattedTextWidth(label, "%s", "押す");
  EXPECT_GE(width, 2 * 24);
  EXPECT_LE(width, 2 * 28);
  EXPECT_LT(FormattedTextWidth(name, "%s", "押す"), width);
  EXPECT_EQ(FormattedTextWidth(label, "%s", ""), 0);
  // The glyphs land inside the cell: rows y .. y + size.
  DrawFormattedText(100, 200, MakeColour(0, 0, 0), label, "%s", "全て停止");
  int top = 1000, bottom = -1;
  for (int y = 190; y < 240; ++y) {
    for (int x = 100; x < 100 + 4 * 26; ++x) {
      if (Pixel(x, y) != Opaque(255, 255, 255)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  EXPECT_GE(top, 200);
  EXPECT_LE(bottom, 200 + 26 + 2);
  EXPECT_GE(bottom - top, 18) << "kana and kanji drawn, not empty boxes";
}

TEST_F(Drawing, UnchangedFrameIsNotDrawnAgainButAChangedOneIs) {
  for (int frame = 0; frame < 2; ++frame) {
    ClearDrawTarget();
    DrawRect(0, 0, 10, 10, MakeColour(255, 0, 0), 1);
    EXPECT_EQ(CanvasFrameChanged(), frame == 0);
    PresentFrame();
  }
  ClearDrawTarget();
  DrawRect(0, 0, 10, 10, MakeColour(0, 0, 255), 1);
  EXPECT_TRUE(CanvasFrameChanged());
  PresentFrame();
  EXPECT_EQ(Pixel(5, 5), Opaque(0, 0, 255));
}

// A changed frame is drawn again only where it changed; every pixel is the
// one a frame drawn whole gives. Frames of rectangles (filled, outlined,
// blended), texts and images (opaque and transparent, some of them drawn
// on between frames), partly off the edges, changing a few at a time:
// each is drawn twice, changed from the frame before and then whole.
TEST_F(Drawing, AChangedFrameDrawnWhereItChangedHasThePixelsOfOneDrawnWhole) {
  const int font = CreateFontToHandle("ＭＳ ゴシック", 18, -1, kFontAntialiased);
  ASSERT_GE(font, 0);
  const int opaque = MakeImage(60, 30, 0);
  const int clear = MakeImage(80, 40, 1);
  ASSERT_GE(opaque, 0);
  ASSERT_GE(clear, 0);
  struct Item {
    int kind;  // 0 rect, 1 outline, 2 text, 3 image, 4 transparent image
    int x, y, w, h, colour, alpha;
  };
  std::mt19937 random(20261217);
  auto any = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  auto make = [&] {
    return Item{any(0, 4),
                any(-40, 1300),
                any(-40, 740),
                any(1, 200),
                any(1, 120),
                any(0, 0xFFFFFF),
                any(0, 3) == 0 ? any(0, 254) : 255};
  };
  std::vector<Item> items(40);
  for (Item& item : items) item = make();
  auto draw = [&] {
    ClearDrawTarget();
    for (const Item& item : items) {
      SetBlendMode(kBlendAlpha, item.alpha);
      switch (item.kind) {
        case 0:
        case 1:
          DrawRect(item.x, item.y, item.x + item.w, item.y + item.h, item.colour, item.kind == 0);
          break;
        case 2:
          DrawFormattedText(item.x, item.y, item.colour, font, "%d ドラム", item.w);
          break;
        default:
          DrawImage(item.x, item.y, item.kind == 3 ? opaque : clear, item.kind == 4);
          break;
      }
    }
    SetBlendMode(kBlendNone, 255);
  };
  const std::size_t pixels = std::size_t{1280} * 720;
  for (int frame = 0; frame < 40; ++frame) {
    SCOPED_TRACE(frame);
    for (int change = any(1, 3); change > 0; --change) {
      Item& item = items[static_cast<std::size_t>(any(0, 39))];
      if (any(0, 1) == 0) {
        item = make();
      } else {
        item.x += any(-5, 5);
        item.y += any(-5, 5);
      }
    }
    if (frame % 7 == 3) {
      // Drawn on between frames: an image's every use differs.
      ASSERT_EQ(SetDrawTarget(any(0, 1) == 0 ? opaque : clear), 0);
      DrawRect(any(0, 40), any(0, 20), any(0, 80), any(0, 40), any(0, 0xFFFFFF), 1);
      ASSERT_EQ(SetDrawTarget(kBackBuffer), 0);
    }
    draw();
    ASSERT_TRUE(CanvasFrameChanged());
    const std::uint32_t* changed = CanvasFinishFrame(true);
    const std::vector<std::uint32_t> part(changed, changed + pixels);
    CanvasInvalidate();
    draw();
    const std::uint32_t* whole = CanvasFinishFrame(true);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < pixels; ++i) differ += part[i] != whole[i] ? 1 : 0;
    ASSERT_EQ(differ, 0u) << "pixels that differ from the frame drawn whole";
  }
}

// What the window itself shows (the dummy driver keeps it in memory).
std::uint32_t WindowPixel(int x, int y) {
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; window == nullptr && id < 10000; ++id) window = SDL_GetWindowFromID(id);
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr) return 0;
  Uint32 raw = 0;
  std::memcpy(&raw, static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4, 4);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(raw, surface->format, &r, &g, &b);
  return 0xFF000000u | MakeColour(r, g, b);
}

TEST_F(Drawing, WindowShowsItsBackgroundAtOnceThenEachPresentedFrame) {
  EXPECT_EQ(WindowPixel(0, 0), Opaque(255, 255, 255)) << "before any frame";
  EXPECT_EQ(WindowPixel(1279, 719), Opaque(255, 255, 255));
  DrawRect(0, 0, 10, 10, MakeColour(255, 0, 0), 1);
  DrawRect(1270, 710, 1280, 720, MakeColour(0, 0, 255), 1);
  PresentFrame();
  EXPECT_EQ(WindowPixel(5, 5), Opaque(255, 0, 0));
  EXPECT_EQ(WindowPixel(1279, 719), Opaque(0, 0, 255));
  EXPECT_EQ(WindowPixel(640, 360), Opaque(255, 255, 255));
}

// Every pixel of the window that differs from the back buffer as it
// stands after the last present.
std::size_t WindowPixelsAstray() {
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; window == nullptr && id < 10000; ++id) window = SDL_GetWindowFromID(id);
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr) return SIZE_MAX;
  std::size_t astray = 0;
  for (int y = 0; y < 720; ++y) {
    for (int x = 0; x < 1280; ++x) {
      Uint32 raw = 0;
      std::memcpy(&raw, static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4, 4);
      Uint8 r = 0, g = 0, b = 0;
      SDL_GetRGB(raw, surface->format, &r, &g, &b);
      std::uint32_t canvas = 0;
      CanvasReadPixel(kBackBuffer, x, y, &canvas);
      astray += (0xFF000000u | MakeColour(r, g, b)) != canvas ? 1 : 0;
    }
  }
  return astray;
}

// A presented frame sends the window only the parts it changed: moved,
// recoloured, new and gone rectangles, some partly off the edges, a frame
// unchanged and one drawn whole again (the window exposed) among them. The
// window must hold the whole frame after each.
TEST_F(Drawing, AWindowSentOnlyWhatChangedHoldsEveryPixelOfEachFrame) {
  struct Box {
    int x, y, w, h, colour;
  };
  std::mt19937 random(20261218);
  auto any = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  auto make = [&] {
    return Box{any(-60, 1300), any(-60, 740), any(1, 300), any(1, 200), any(0, 0xFFFFFF)};
  };
  std::vector<Box> boxes(30);
  for (Box& box : boxes) box = make();
  for (int frame = 0; frame < 24; ++frame) {
    SCOPED_TRACE(frame);
    if (frame % 5 != 4) {
      for (int change = any(1, 3); change > 0; --change) {
        Box& box = boxes[static_cast<std::size_t>(any(0, 29))];
        switch (any(0, 2)) {
          case 0:
            box = make();
            break;
          case 1:
            box.x += any(-9, 9);
            box.y += any(-9, 9);
            break;
          default:
            box.colour = any(0, 0xFFFFFF);
            break;
        }
      }
    }
    if (frame == 13) CanvasInvalidate();
    ClearDrawTarget();
    for (const Box& box : boxes)
      DrawRect(box.x, box.y, box.x + box.w, box.y + box.h, box.colour, 1);
    PresentFrame();
    ASSERT_EQ(WindowPixelsAstray(), 0u);
  }
}

}  // namespace

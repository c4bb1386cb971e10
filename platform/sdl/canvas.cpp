#include "platform/sdl/canvas.h"

#include <algorithm>
#include <cstring>

namespace {

struct Image {
  int width = 0;
  int height = 0;
  bool withAlpha = false;
  bool alive = false;
  unsigned version = 0;           // bumped on every change
  std::vector<std::uint32_t> px;  // 0xAARRGGBB, premultiplied when withAlpha
};

enum class OpKind : std::uint8_t { Clear, Rect, Text, Image };

struct Op {
  OpKind kind;
  int x1, y1, x2, y2;
  Colour colour;
  int filled;  // rect: filled; image: transparent
  int alpha;   // blend opacity 0..255
  int image;
  unsigned imageVersion;
  std::shared_ptr<const TextCoverage> text;

  bool operator==(const Op& o) const {
    return kind == o.kind && x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2 &&
           colour == o.colour && filled == o.filled && alpha == o.alpha && image == o.image &&
           imageVersion == o.imageVersion && text == o.text;
  }
};

// A part of an image: [x1, x2) by [y1, y2).
struct Box {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
};

Box WholeOf(const Image& img) {
  return {0, 0, img.width, img.height};
}

struct Canvas {
  bool running = false;
  Image back;
  std::vector<Image> images;
  Colour background = 0xFFFFFF;
  int target = kBackBuffer;
  int blendMode = kBlendNone;
  int blendAlpha = 255;
  std::vector<Op> pending;
  std::vector<Op> shown;
  bool shownValid = false;
  std::vector<CanvasPart> drawn;  // by the last frame rasterised
  // Read-back view of the back buffer with the pending operations applied,
  // kept until the back buffer or the pending list changes.
  Image readBack;
  bool readBackValid = false;
};

Canvas canvas;

inline std::uint32_t Blend(std::uint32_t dst, Colour colour, int alpha) {
  // result = new * a/255 + old * (1 - a/255), per channel, rounded
  const int inverse = 255 - alpha;
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int n = static_cast<int>((colour >> shift) & 255);
    const int o = static_cast<int>((dst >> shift) & 255);
    out |= static_cast<std::uint32_t>((n * alpha + o * inverse + 127) / 255) << shift;
  }
  return out;
}

// Premultiplied "over" of an opaque colour with coverage alpha onto an
// image with alpha.
inline std::uint32_t Over(std::uint32_t dst, Colour colour, int alpha) {
  const int inverse = 255 - alpha;
  const int dstA = static_cast<int>(dst >> 24);
  std::uint32_t out = static_cast<std::uint32_t>(alpha + (dstA * inverse + 127) / 255) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int n = static_cast<int>((colour >> shift) & 255);
    const int o = static_cast<int>((dst >> shift) & 255);
    out |= static_cast<std::uint32_t>((n * alpha + o * inverse + 127) / 255) << shift;
  }
  return out;
}

inline void Plot(Image& img, int x, int y, Colour colour, int alpha) {
  if (alpha <= 0) return;
  std::uint32_t& p = img.px[static_cast<size_t>(y) * img.width + x];
  if (img.withAlpha) {
    p = Over(p, colour & 0xFFFFFF, alpha);
  } else if (alpha >= 255) {
    p = 0xFF000000u | (colour & 0xFFFFFF);
  } else {
    p = Blend(p, colour, alpha);
  }
}

void FillSpan(Image& img, const Box& clip, int x1, int y1, int x2, int y2, Colour colour,
              int alpha) {
  x1 = std::max(x1, clip.x1);
  y1 = std::max(y1, clip.y1);
  x2 = std::min(x2, clip.x2);
  y2 = std::min(y2, clip.y2);
  if (x1 >= x2 || y1 >= y2 || alpha <= 0) return;
  if (alpha >= 255) {
    const std::uint32_t value = 0xFF000000u | (colour & 0xFFFFFF);
    for (int y = y1; y < y2; ++y) {
      std::uint32_t* row = &img.px[static_cast<size_t>(y) * img.width];
      std::fill(row + x1, row + x2, value);
    }
    return;
  }
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) Plot(img, x, y, colour, alpha);
  }
}

void RasteriseRect(Image& img, const Box& clip, const Op& op) {
  const int x1 = op.x1, y1 = op.y1, x2 = op.x2, y2 = op.y2;
  if (x2 <= x1 || y2 <= y1) return;
  if (op.filled != 0) {
    FillSpan(img, clip, x1, y1, x2, y2, op.colour, op.alpha);
    return;
  }
  // Border of the same area, each pixel once.
  FillSpan(img, clip, x1, y1, x2, y1 + 1, op.colour, op.alpha);
  if (y2 - 1 > y1) FillSpan(img, clip, x1, y2 - 1, x2, y2, op.colour, op.alpha);
  if (y2 - 1 > y1 + 1) {
    FillSpan(img, clip, x1, y1 + 1, x1 + 1, y2 - 1, op.colour, op.alpha);
    if (x2 - 1 > x1) FillSpan(img, clip, x2 - 1, y1 + 1, x2, y2 - 1, op.colour, op.alpha);
  }
}

void RasteriseText(Image& img, const Box& clip, const Op& op) {
  const TextCoverage& t = *op.text;
  const int startX = std::max(0, clip.x1 - op.x1);
  const int startY = std::max(0, clip.y1 - op.y1);
  const int endX = std::min(t.width, clip.x2 - op.x1);
  const int endY = std::min(t.height, clip.y2 - op.y1);
  for (int ty = startY; ty < endY; ++ty) {
    const std::uint8_t* row = &t.alpha[static_cast<size_t>(ty) * t.width];
    for (int tx = startX; tx < endX; ++tx) {
      if (row[tx] == 0) continue;
      Plot(img, op.x1 + tx, op.y1 + ty, op.colour, (row[tx] * op.alpha + 127) / 255);
    }
  }
}

// A premultiplied image composited at full opacity, as RasteriseImage
// does it, pixel for pixel: its empty pixels are passed over and its full
// ones copied, which is most of a text's image.
void CompositeOpaque(Image& img, const Image& src, const Op& op, int startX, int startY, int endX,
                     int endY) {
  for (int sy = startY; sy < endY; ++sy) {
    const std::uint32_t* from = &src.px[static_cast<size_t>(sy) * src.width];
    // The row's start: an image drawn partly left of the target (op.x1 < 0)
    // must not point before the target's first pixel.
    std::uint32_t* to = &img.px[static_cast<size_t>(op.y1 + sy) * img.width];
    for (int sx = startX; sx < endX; ++sx) {
      const std::uint32_t s = from[sx];
      const int srcA = static_cast<int>(s >> 24);
      if (srcA == 0) continue;
      std::uint32_t& d = to[op.x1 + sx];
      if (srcA == 255) {
        d = s;
        continue;
      }
      const int inverse = 255 - srcA;
      std::uint32_t out =
          img.withAlpha ? static_cast<std::uint32_t>(srcA + ((d >> 24) * inverse + 127) / 255) << 24
                        : 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        const int sc = static_cast<int>((s >> shift) & 255);
        const int dc = static_cast<int>((d >> shift) & 255);
        out |= static_cast<std::uint32_t>(std::min(255, sc + (dc * inverse + 127) / 255)) << shift;
      }
      d = out;
    }
  }
}

void RasteriseImage(Image& img, const Box& clip, const Op& op) {
  if (op.image < 0 || op.image >= static_cast<int>(canvas.images.size())) return;
  const Image& src = canvas.images[op.image];
  if (!src.alive) return;
  const bool composite = op.filled != 0 && src.withAlpha;
  const int startX = std::max(0, clip.x1 - op.x1);
  const int startY = std::max(0, clip.y1 - op.y1);
  const int endX = std::min(src.width, clip.x2 - op.x1);
  const int endY = std::min(src.height, clip.y2 - op.y1);
  if (composite && op.alpha >= 255) {
    CompositeOpaque(img, src, op, startX, startY, endX, endY);
    return;
  }
  for (int sy = startY; sy < endY; ++sy) {
    for (int sx = startX; sx < endX; ++sx) {
      const std::uint32_t s = src.px[static_cast<size_t>(sy) * src.width + sx];
      std::uint32_t& d = img.px[static_cast<size_t>(op.y1 + sy) * img.width + op.x1 + sx];
      int srcA = composite ? static_cast<int>(s >> 24) : 255;
      srcA = (srcA * op.alpha + 127) / 255;
      if (srcA == 0) continue;
      // Premultiplied source over the target: no dark fringe at soft edges.
      const int inverse = 255 - srcA;
      std::uint32_t out =
          img.withAlpha ? static_cast<std::uint32_t>(srcA + ((d >> 24) * inverse + 127) / 255) << 24
                        : 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        int sc = static_cast<int>((s >> shift) & 255);
        if (!composite && src.withAlpha && (s >> 24) != 0)
          sc = sc * 255 / static_cast<int>(s >> 24);
        // A premultiplied source is scaled by the opacity alone; a straight
        // one by its own alpha too.
        sc = composite ? (sc * op.alpha + 127) / 255 : (sc * srcA + 127) / 255;
        const int dc = static_cast<int>((d >> shift) & 255);
        out |= static_cast<std::uint32_t>(std::min(255, sc + (dc * inverse + 127) / 255)) << shift;
      }
      d = out;
    }
  }
}

void ClearImage(Image& img) {
  const std::uint32_t value = img.withAlpha ? 0u : 0xFF000000u | (canvas.background & 0xFFFFFF);
  std::fill(img.px.begin(), img.px.end(), value);
}

void ClearBox(Image& img, const Box& clip) {
  if (clip.x1 == 0 && clip.y1 == 0 && clip.x2 == img.width && clip.y2 == img.height) {
    ClearImage(img);
    return;
  }
  const std::uint32_t value = img.withAlpha ? 0u : 0xFF000000u | (canvas.background & 0xFFFFFF);
  for (int y = clip.y1; y < clip.y2; ++y) {
    std::uint32_t* row = &img.px[static_cast<size_t>(y) * img.width];
    std::fill(row + clip.x1, row + clip.x2, value);
  }
}

// Draws the operation's pixels that lie in clip (which lies in img).
void Rasterise(Image& img, const Box& clip, const Op& op) {
  switch (op.kind) {
    case OpKind::Clear:
      ClearBox(img, clip);
      break;
    case OpKind::Rect:
      RasteriseRect(img, clip, op);
      break;
    case OpKind::Text:
      RasteriseText(img, clip, op);
      break;
    case OpKind::Image:
      RasteriseImage(img, clip, op);
      break;
  }
}

void Rasterise(Image& img, const Op& op) {
  Rasterise(img, WholeOf(img), op);
}

// The pixels of the back buffer the operation may touch.
Box BoundsOf(const Op& op) {
  Box box;
  switch (op.kind) {
    case OpKind::Clear:
      return WholeOf(canvas.back);
    case OpKind::Rect:
      box = {op.x1, op.y1, op.x2, op.y2};
      break;
    case OpKind::Text:
      box = {op.x1, op.y1, op.x1 + op.text->width, op.y1 + op.text->height};
      break;
    case OpKind::Image:
      // Images keep their size for as long as they live.
      if (op.image >= 0 && op.image < static_cast<int>(canvas.images.size())) {
        const Image& src = canvas.images[op.image];
        box = {op.x1, op.y1, op.x1 + src.width, op.y1 + src.height};
      }
      break;
  }
  return box;
}

void AddToBox(Box* box, const Box& more) {
  if (more.x1 >= more.x2 || more.y1 >= more.y2) return;
  if (box->x1 >= box->x2 || box->y1 >= box->y2) {
    *box = more;
    return;
  }
  box->x1 = std::min(box->x1, more.x1);
  box->y1 = std::min(box->y1, more.y1);
  box->x2 = std::max(box->x2, more.x2);
  box->y2 = std::max(box->y2, more.y2);
}

bool Overlap(const Box& a, const Box& b) {
  return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

// Changed parts are drawn again apart while there are at most this many;
// past that, the one box that holds them all.
constexpr std::size_t kMostChangedBoxes = 64;

// The parts of the back buffer the pending frame changes from the one it
// holds: where the operations that differ lie, before and now, within the
// back buffer, overlapping ones joined. All of it unless both frames begin
// with the same clear and hold as many operations.
std::vector<Box> ChangedBoxes() {
  const Box whole = WholeOf(canvas.back);
  const std::vector<Op>& now = canvas.pending;
  const std::vector<Op>& before = canvas.shown;
  if (!canvas.shownValid || now.empty() || now.size() != before.size() || !(now[0] == before[0]) ||
      now[0].kind != OpKind::Clear) {
    return {whole};
  }
  std::vector<Box> boxes;
  Box all;
  auto add = [&](Box box) {
    box.x1 = std::max(box.x1, 0);
    box.y1 = std::max(box.y1, 0);
    box.x2 = std::min(box.x2, whole.x2);
    box.y2 = std::min(box.y2, whole.y2);
    if (box.x1 >= box.x2 || box.y1 >= box.y2) return;
    AddToBox(&all, box);
    // Joined with every box it overlaps, and again with those the joined
    // one then overlaps.
    for (std::size_t i = 0; i < boxes.size();) {
      if (Overlap(boxes[i], box)) {
        AddToBox(&box, boxes[i]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(i));
        i = 0;
      } else {
        ++i;
      }
    }
    boxes.push_back(box);
  };
  for (std::size_t i = 1; i < now.size(); ++i) {
    if (now[i] == before[i]) continue;
    add(BoundsOf(now[i]));
    add(BoundsOf(before[i]));
  }
  if (boxes.size() > kMostChangedBoxes) return {all};
  return boxes;
}

Image* TargetImage() {
  if (canvas.target == kBackBuffer) return nullptr;
  return &canvas.images[canvas.target];
}

int CurrentAlpha() {
  return canvas.blendMode == kBlendAlpha ? canvas.blendAlpha : 255;
}

// Draws on an image at once; queues it for the back buffer.
void Submit(Op op) {
  op.alpha = CurrentAlpha();
  if (Image* img = TargetImage()) {
    Rasterise(*img, op);
    ++img->version;
    return;
  }
  canvas.pending.push_back(std::move(op));
  canvas.readBackValid = false;
}

// Draws the pending frame into the back buffer, which holds the frame
// shown: only the parts that change are drawn again, every operation
// clipped to each, which gives the same pixels as drawing the whole frame.
void FlushPending() {
  canvas.drawn.clear();
  for (const Box& clip : ChangedBoxes()) {
    for (const Op& op : canvas.pending) Rasterise(canvas.back, clip, op);
    canvas.drawn.push_back({clip.x1, clip.y1, clip.x2 - clip.x1, clip.y2 - clip.y1});
  }
}

}  // namespace

void CanvasStart(int width, int height) {
  canvas = Canvas{};
  canvas.running = true;
  canvas.back.width = width;
  canvas.back.height = height;
  canvas.back.alive = true;
  canvas.back.px.assign(static_cast<size_t>(width) * height, 0xFFFFFFFFu);
}

void CanvasStop() {
  canvas = Canvas{};
}

void CanvasSetBackground(Colour colour) {
  canvas.background = colour & 0xFFFFFF;
}

void CanvasDrawText(int x, int y, Colour colour, std::shared_ptr<const TextCoverage> text) {
  if (!canvas.running || !text || text->width == 0) return;
  Op op{};
  op.kind = OpKind::Text;
  op.x1 = x;
  op.y1 = y;
  op.colour = colour & 0xFFFFFF;
  op.text = std::move(text);
  Submit(std::move(op));
}

bool CanvasFrameChanged() {
  if (!canvas.shownValid || canvas.pending.empty()) return true;
  if (canvas.pending.front().kind != OpKind::Clear) return true;
  return canvas.pending != canvas.shown;
}

const std::uint32_t* CanvasFinishFrame(bool rasterise) {
  if (rasterise) {
    FlushPending();
    canvas.shown.swap(canvas.pending);
    canvas.shownValid = !canvas.shown.empty() && canvas.shown.front().kind == OpKind::Clear;
  }
  canvas.pending.clear();
  canvas.readBackValid = false;
  return canvas.back.px.data();
}

void CanvasInvalidate() {
  canvas.shownValid = false;
}

const std::vector<CanvasPart>& CanvasDrawnParts() {
  return canvas.drawn;
}

bool CanvasReadPixel(int target, int x, int y, std::uint32_t* argb) {
  if (target == kBackBuffer) {
    if (x < 0 || y < 0 || x >= canvas.back.width || y >= canvas.back.height) return false;
    // Show what the pending operations would give without consuming them.
    if (!canvas.readBackValid) {
      canvas.readBack = canvas.back;
      for (const Op& op : canvas.pending) Rasterise(canvas.readBack, op);
      canvas.readBackValid = true;
    }
    *argb = canvas.readBack.px[static_cast<size_t>(y) * canvas.readBack.width + x];
    return true;
  }
  if (target < 0 || target >= static_cast<int>(canvas.images.size())) return false;
  const Image& img = canvas.images[target];
  if (!img.alive || x < 0 || y < 0 || x >= img.width || y >= img.height) return false;
  *argb = img.px[static_cast<size_t>(y) * img.width + x];
  return true;
}

// ---- the drawing operations ----------------------------------------------

Colour MakeColour(int r, int g, int b) {
  return (static_cast<Colour>(r & 255) << 16) | (static_cast<Colour>(g & 255) << 8) |
         static_cast<Colour>(b & 255);
}

int DrawRect(int x1, int y1, int x2, int y2, Colour colour, int filled) {
  if (!canvas.running) return -1;
  Op op{};
  op.kind = OpKind::Rect;
  op.x1 = x1;
  op.y1 = y1;
  op.x2 = x2;
  op.y2 = y2;
  op.colour = colour & 0xFFFFFF;
  op.filled = filled != 0 ? 1 : 0;
  Submit(std::move(op));
  return 0;
}

int SetBlendMode(int mode, int alpha) {
  if (mode != kBlendNone && mode != kBlendAlpha) return -1;
  canvas.blendMode = mode;
  canvas.blendAlpha = std::clamp(alpha, 0, 255);
  return 0;
}

int MakeImage(int width, int height, int withAlpha) {
  if (!canvas.running || width <= 0 || height <= 0 || width > 8192 || height > 8192) return -1;
  Image img;
  img.width = width;
  img.height = height;
  img.withAlpha = withAlpha != 0;
  img.alive = true;
  img.px.assign(static_cast<size_t>(width) * height, 0);
  ClearImage(img);
  canvas.images.push_back(std::move(img));
  return static_cast<int>(canvas.images.size()) - 1;
}

int SetDrawTarget(int target) {
  if (target != kBackBuffer && (target < 0 || target >= static_cast<int>(canvas.images.size()) ||
                                !canvas.images[target].alive)) {
    return -1;
  }
  canvas.target = target;
  return 0;
}

int ClearDrawTarget() {
  if (!canvas.running) return -1;
  if (Image* img = TargetImage()) {
    ClearImage(*img);
    ++img->version;
    return 0;
  }
  // Everything before a clear is covered by it.
  canvas.pending.clear();
  canvas.readBackValid = false;
  Op op{};
  op.kind = OpKind::Clear;
  op.colour = canvas.background;
  canvas.pending.push_back(op);
  return 0;
}

int DrawImage(int x, int y, int image, int transparent) {
  if (!canvas.running || image < 0 || image >= static_cast<int>(canvas.images.size()) ||
      !canvas.images[image].alive || image == canvas.target) {
    return -1;
  }
  Op op{};
  op.kind = OpKind::Image;
  op.x1 = x;
  op.y1 = y;
  op.filled = transparent != 0 ? 1 : 0;
  op.image = image;
  op.imageVersion = canvas.images[image].version;
  Submit(std::move(op));
  return 0;
}

int DeleteAllImages() {
  for (Image& img : canvas.images) {
    img.alive = false;
    img.px.clear();
    img.px.shrink_to_fit();
  }
  canvas.images.clear();
  canvas.target = kBackBuffer;
  canvas.shownValid = false;
  // Queued draws of images that are gone draw nothing.
  canvas.pending.erase(std::remove_if(canvas.pending.begin(), canvas.pending.end(),
                                      [](const Op& op) { return op.kind == OpKind::Image; }),
                       canvas.pending.end());
  canvas.readBackValid = false;
  return 0;
}

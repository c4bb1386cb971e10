/*
 * Goes through the fake platform's draw list twice: first to collect the text images and bars that
 * start inside a button, then to find rects of one colour that overlap them. Each mark keeps its
 * index in fake.draws, which tells whether a rect came before it. Coordinates are half-open
 * throughout, so shapes that only touch do not overlap.
 */
#include "drawn_marks.h"

#include "slots/slot_marks.h"

namespace {

// Only the top left corner counts, so a draw that starts in the button and runs past its edge
// still belongs to it.
bool Inside(const DrawCall& d, const ButtonRect& r) {
  return r.x1 <= d.x1 && d.x1 < r.x2 && r.y1 <= d.y1 && d.y1 < r.y2;
}

bool Meets(const DrawnMark& m, int x1, int y1, int x2, int y2) {
  return x1 < m.x2 && m.x1 < x2 && y1 < m.y2 && m.y1 < y2;
}

bool Covers(const DrawCall& d, const DrawnMark& m) {
  if (d.filled == 1) return Meets(m, d.x1, d.y1, d.x2, d.y2);
  // An outline is tested as four strips one pixel thick, so one at (0,0)-(10,10) leaves a mark at
  // (1,1)-(9,9) uncovered.
  return Meets(m, d.x1, d.y1, d.x2, d.y1 + 1) || Meets(m, d.x1, d.y2 - 1, d.x2, d.y2) ||
         Meets(m, d.x1, d.y1, d.x1 + 1, d.y2) || Meets(m, d.x2 - 1, d.y1, d.x2, d.y2);
}

}  // namespace

std::vector<DrawnMark> MarksDrawnIn(const ButtonRect& rect) {
  std::vector<DrawnMark> marks;
  for (std::size_t i = 0; i < fake.draws.size(); ++i) {
    const DrawCall& d = fake.draws[i];
    if (d.target != kBackBuffer || !Inside(d, rect)) continue;
    if (d.kind == DrawKind::Image) {
      std::string shown;
      for (const std::string& part : fake.images[d.font].texts) shown += part;
      if (shown.empty()) continue;
      marks.push_back(
          {i, d.x1, d.y1, d.x1 + FakeTextWidth(shown), d.y1 + fake.images[d.font].height, false});
    } else if (d.kind == DrawKind::Rect && d.filled == 1 && d.y2 - d.y1 == kBarHeight) {
      marks.push_back({i, d.x1, d.y1, d.x2, d.y2, true});
    }
  }
  return marks;
}

std::vector<std::string> MarksCoveredBy(const ButtonRect& rect, Colour colour) {
  const std::vector<DrawnMark> marks = MarksDrawnIn(rect);
  std::vector<std::string> covered;
  for (std::size_t i = 0; i < fake.draws.size(); ++i) {
    const DrawCall& d = fake.draws[i];
    if (d.kind != DrawKind::Rect || d.target != kBackBuffer || d.colour != colour ||
        !Inside(d, rect)) {
      continue;
    }
    for (const DrawnMark& m : marks) {
      if (m.draw > i || !Covers(d, m)) continue;
      covered.push_back("(" + std::to_string(d.x1) + "," + std::to_string(d.y1) + ")-(" +
                        std::to_string(d.x2) + "," + std::to_string(d.y2) + ") over the mark at (" +
                        std::to_string(m.x1) + "," + std::to_string(m.y1) + ")-(" +
                        std::to_string(m.x2) + "," + std::to_string(m.y2) + ")");
    }
  }
  return covered;
}

// A clickable rectangle in window pixels; both ends count as inside.
#pragma once

struct ButtonRect {
  int x1;
  int y1;
  int x2;
  int y2;
};

inline bool IsInside(const ButtonRect& rect, int x, int y) {
  return rect.x1 <= x && x <= rect.x2 && rect.y1 <= y && y <= rect.y2;
}

/*
 * Lays out the settings panel's rows in columns, draws them and applies mouse and key input
 * directly to the values passed in. Each control is drawn and handled in one call, and its place
 * in the calling order is its focus index. ScrollPanelRows must run before the rows, since they
 * subtract the scroll it sets, and FinishPanelRows after them, since it saves the extent and
 * places they leave. The next ScrollPanelRows call works from those saved measurements.
 */
#include "board/panel_rows.h"

#include <cstdio>

#include "board/board.h"
#include "platform/platform.h"

namespace {

constexpr int kRowGap = 2;      // between one row's box and the next
constexpr int kFocusFrame = 3;  // width of the focus mark
constexpr int kLabelIndent = 12;
constexpr int kControlInset = 6;  // the control's box inside its row
constexpr int kSwitchWidth = 108;
constexpr int kValueWidth = 240;
constexpr int kArrowWidth = 40;  // each end of a choice or number box
constexpr int kButtonMinimum = 200;

// What BeginRow found out about one row. A row out of view keeps an empty rect and cannot be
// clicked, but it can still be focused and take keys.
struct Row {
  ButtonRect rect;  // hit and drawn area; empty when the row did not fit
  bool shown;
  bool focused;
  bool clicked;
};

Colour RowHoverColour() {
  return MakeColour(220, 232, 255);
}

Colour HeadingColour() {
  return MakeColour(0, 80, 80);
}

void FillRect(const ButtonRect& rect, Colour colour) {
  DrawRect(rect.x1, rect.y1, rect.x2, rect.y2, colour, 1);
}

// Begins a focusable row: lays it out, draws its hover and focus marks and
// says whether the mouse pressed on it.
Row BeginRow(PanelLayout* layout) {
  Row row{};
  // Counted even when the row is not shown, so scrolling does not change the index of any row.
  const int index = layout->rows++;
  ButtonRect area{};
  row.shown = NextPanelRow(layout, kPanelRowHeight, &area);
  if (index < kPanelRowLimit) {
    // Adding the scroll back stores the place as if unscrolled, which is what ScrollPanelRows
    // compares with its offset.
    layout->places[index] = {area.x1, area.y1 + layout->scroll, area.x2, area.y2 + layout->scroll};
  }
  row.focused = index == layout->focus;
  if (!row.shown) return row;
  // The gap is taken off the bottom, so a press between two rows belongs to neither.
  row.rect = {area.x1, area.y1, area.x2, area.y2 - kRowGap};
  const PanelInput& input = layout->input;
  const bool hovered = IsInside(row.rect, input.mouseX, input.mouseY);
  row.clicked = hovered && input.press;
  if (row.clicked) layout->clicked = index;
  if (hovered) FillRect(row.rect, RowHoverColour());
  if (row.focused) {
    // Nested one-pixel outlines, each a step further in, make a frame kFocusFrame thick.
    for (int i = 0; i < kFocusFrame; ++i) {
      DrawRect(row.rect.x1 + i, row.rect.y1 + i, row.rect.x2 - i, row.rect.y2 - i,
               layout->board->colourHover, 0);
    }
  }
  return row;
}

// The keys act on the focused row only.
bool Activated(const PanelLayout* layout, const Row& row) {
  return row.focused && layout->input.activate;
}
bool Decreased(const PanelLayout* layout, const Row& row) {
  return row.focused && layout->input.decrease;
}
bool Increased(const PanelLayout* layout, const Row& row) {
  return row.focused && layout->input.increase;
}

void DrawLabel(const PanelLayout* layout, const Row& row, const char* label) {
  const SoundBoard* board = layout->board;
  DrawFormattedText(row.rect.x1 + kLabelIndent,
                    row.rect.y1 + (kPanelRowHeight - kRowGap - board->labelFontSize) / 2,
                    board->colourText, board->labelFont, "%s", label);
}

void DrawCentred(const PanelLayout* layout, const ButtonRect& box, const char* text) {
  const SoundBoard* board = layout->board;
  const int width = FormattedTextWidth(board->labelFont, "%s", text);
  DrawFormattedText(box.x1 + (box.x2 - box.x1 - width) / 2,
                    box.y1 + (box.y2 - box.y1 - board->labelFontSize) / 2, board->colourText,
                    board->labelFont, "%s", text);
}

// The box of a row's control at its right end.
ButtonRect ControlBox(const Row& row, int width) {
  // Measured from the right edge, so controls of one width line up whatever the length of their
  // labels.
  return {row.rect.x2 - kControlInset - width, row.rect.y1 + kControlInset,
          row.rect.x2 - kControlInset, row.rect.y2 - kControlInset};
}

// -1 for a click on the box's left arrow, +1 on its right one, else 0.
int ArrowClicked(const PanelLayout* layout, const Row& row, const ButtonRect& box) {
  // Also covers rows out of view: they are never clicked, so their meaningless box is not tested.
  if (!row.clicked) return 0;
  const PanelInput& input = layout->input;
  if (IsInside({box.x1, box.y1, box.x1 + kArrowWidth, box.y2}, input.mouseX, input.mouseY)) {
    return -1;
  }
  if (IsInside({box.x2 - kArrowWidth, box.y1, box.x2, box.y2}, input.mouseX, input.mouseY)) {
    return 1;
  }
  return 0;
}

// The stepped box of a choice or a number: arrows at both ends, the value
// between them.
void DrawStepper(const PanelLayout* layout, const ButtonRect& box, const char* value) {
  const SoundBoard* board = layout->board;
  FillRect(box, MakeColour(255, 255, 255));
  DrawRect(box.x1, box.y1, box.x2, box.y2, board->colourStripFrame, 0);
  FillRect({box.x1 + 1, box.y1 + 1, box.x1 + kArrowWidth, box.y2 - 1}, board->colourIdle);
  FillRect({box.x2 - kArrowWidth, box.y1 + 1, box.x2 - 1, box.y2 - 1}, board->colourIdle);
  DrawCentred(layout, {box.x1, box.y1, box.x1 + kArrowWidth, box.y2}, "＜");
  DrawCentred(layout, {box.x2 - kArrowWidth, box.y1, box.x2, box.y2}, "＞");
  DrawCentred(layout, {box.x1 + kArrowWidth, box.y1, box.x2 - kArrowWidth, box.y2}, value);
}

}  // namespace

// Gives the next row its place and says whether it is wholly in view. Rows fill a column one view
// high, then the next column; after the last column a new band of columns starts below. With top
// 100, a view of 600 and rows of 40, fifteen fit, and the sixteenth starts the second column at
// 100 again.
bool NextPanelRow(PanelLayout* layout, int height, ButtonRect* rect) {
  const int view = layout->bottom - layout->top;
  // A row that can fit nowhere takes no space: the layout stays as it was and the caller gets an
  // empty rect.
  if (layout->columns <= 0 || height > view) {
    *rect = {0, 0, 0, 0};
    return false;
  }
  if (layout->y + height > layout->top + (layout->band + 1) * view) {
    if (++layout->column >= layout->columns) {
      layout->column = 0;
      ++layout->band;
    }
    // A new column starts at the top of its band, not at the top of the panel, so later bands stay
    // below the earlier ones.
    layout->y = layout->top + layout->band * view;
  }
  const int x = layout->left + layout->column * (layout->columnWidth + layout->columnGap);
  const int top = layout->y;
  layout->y += height;
  // The extent is the deepest point reached by any column, since a later column may end higher
  // than the one before it.
  if (layout->y - layout->top > layout->extent) layout->extent = layout->y - layout->top;
  *rect = {x, top - layout->scroll, x + layout->columnWidth, top + height - layout->scroll};
  // A row cut by the top or bottom edge counts as not shown, so nothing is drawn outside the view.
  return rect->y1 >= layout->top && rect->y2 <= layout->bottom;
}

// Moves the offset by the wheel, then brings a newly focused row into view. Positive notches
// scroll towards the top. The limits come from the measurements saved by FinishPanelRows, so the
// first call, with no extent saved, stays at 0.
void ScrollPanelRows(PanelScroll* scroll, PanelLayout* layout, int notches, bool focusMoved) {
  const int view = layout->bottom - layout->top;
  const int most = scroll->extent > view ? scroll->extent - view : 0;
  // Wide arithmetic keeps a large notch count from overflowing before the offset is limited below.
  long long offset =
      static_cast<long long>(scroll->offset) - static_cast<long long>(notches) * kPanelRowHeight;
  const int focus = layout->focus;
  // Only a focus that has just moved pulls the view along; otherwise the wheel could not scroll
  // the focused row out of sight.
  if (focusMoved && focus >= 0 && focus < scroll->placeCount && focus < kPanelRowLimit) {
    const ButtonRect& place = scroll->places[focus];
    if (place.y1 - offset < layout->top) offset = place.y1 - layout->top;
    // Scrolls just far enough: with bottom 700, a row ending at 940 needs an offset of 240.
    if (place.y2 - offset > layout->bottom) offset = place.y2 - layout->bottom;
  }
  if (offset > most) offset = most;
  if (offset < 0) offset = 0;
  scroll->offset = static_cast<int>(offset);
  layout->scroll = scroll->offset;
}

void FinishPanelRows(PanelScroll* scroll, const PanelLayout& layout, int x, int width) {
  scroll->extent = layout.extent;
  // Places past the limit were never recorded, so the count stops there too and ScrollPanelRows
  // ignores a focus beyond it.
  scroll->placeCount = layout.rows < kPanelRowLimit ? layout.rows : kPanelRowLimit;
  for (int i = 0; i < scroll->placeCount; ++i) scroll->places[i] = layout.places[i];
  const int view = layout.bottom - layout.top;
  // Everything fits, so no scroll bar is drawn. The test also keeps the divisions below from an
  // extent of 0.
  if (layout.extent <= view || view <= 0) return;
  // The track the length of the view, and on it the part in view.
  const long long extent = layout.extent;
  // The view's share of the extent, scaled to the track: top 100, view 600, extent 1200 and scroll
  // 300 put the thumb from 250 to 550.
  const int thumbTop = layout.top + static_cast<int>(layout.scroll * view / extent);
  int thumbBottom = layout.top + static_cast<int>((layout.scroll + view) * view / extent);
  if (thumbBottom > layout.bottom) thumbBottom = layout.bottom;
  FillRect({x, layout.top, x + width, layout.bottom}, MakeColour(225, 225, 225));
  FillRect({x, thumbTop, x + width, thumbBottom}, HeadingColour());
}

void PanelHeading(PanelLayout* layout, const char* text) {
  ButtonRect area{};
  if (!NextPanelRow(layout, kPanelRowHeight, &area)) return;
  const SoundBoard* board = layout->board;
  DrawFormattedText(area.x1, area.y1 + (kPanelRowHeight - board->labelFontSize) / 2 - 2,
                    HeadingColour(), board->labelFont, "%s", text);
  DrawRect(area.x1, area.y2 - 4, area.x2, area.y2 - 2, HeadingColour(), 1);
}

void PanelText(PanelLayout* layout, const char* text) {
  ButtonRect area{};
  if (!NextPanelRow(layout, kPanelTextHeight, &area)) return;
  const SoundBoard* board = layout->board;
  DrawFormattedText(area.x1 + kLabelIndent, area.y1 + (kPanelTextHeight - board->nameFontSize) / 2,
                    board->colourText, board->nameFont, "%s", text);
}

// A press anywhere on the row or the activate key flips the switch, while decrease always means
// off and increase on, whatever it was. True is returned only if the value ends up different.
bool PanelSwitch(PanelLayout* layout, const char* label, bool* on) {
  const Row row = BeginRow(layout);
  const bool before = *on;
  if (row.clicked || Activated(layout, row)) *on = !*on;
  if (Decreased(layout, row)) *on = false;
  if (Increased(layout, row)) *on = true;
  if (row.shown) {
    DrawLabel(layout, row, label);
    const ButtonRect box = ControlBox(row, kSwitchWidth);
    FillRect(box, *on ? layout->board->colourActive : layout->board->colourIdle);
    DrawCentred(layout, box, *on ? "オン" : "オフ");
  }
  return *on != before;
}

bool PanelChoice(PanelLayout* layout, const char* label, const char* const* items, int count,
                 int* chosen) {
  const Row row = BeginRow(layout);
  // Tested after BeginRow, so an empty choice still takes its row and focus index.
  if (count <= 0) return false;
  const int before = *chosen;
  // A stored value outside the list falls back to the first item, and that correction is reported
  // as a change even without input.
  if (*chosen < 0 || *chosen >= count) *chosen = 0;
  const ButtonRect box = ControlBox(row, kValueWidth);
  int step = ArrowClicked(layout, row, box);
  // A press away from the arrows steps forward, as the activate key does.
  if (step == 0 && (row.clicked || Activated(layout, row))) step = 1;
  if (Decreased(layout, row)) step = -1;
  if (Increased(layout, row)) step = 1;
  *chosen = ((*chosen + step) % count + count) % count;
  if (row.shown) {
    DrawLabel(layout, row, label);
    DrawStepper(layout, box, items[*chosen]);
  }
  // The step wraps at both ends; adding count before the second remainder keeps it from going
  // negative: with 3 items, a step back from 0 gives -1, then 2.
  return *chosen != before;
}

// Steps by the arrows or the decrease and increase keys; a press elsewhere on the row changes
// nothing. The value is limited on every call, so one that arrives out of range is corrected and
// reported as changed.
bool PanelNumber(PanelLayout* layout, const char* label, int* value, int lowest, int highest) {
  const Row row = BeginRow(layout);
  const int before = *value;
  const ButtonRect box = ControlBox(row, kValueWidth);
  long long step = ArrowClicked(layout, row, box);
  if (Decreased(layout, row)) step = -1;
  if (Increased(layout, row)) step = 1;
  if (layout->input.largeSteps) step *= 10;
  // Added in a wider type so a value near the int limit cannot overflow before it is limited. With
  // highest 65535, a large step from 65530 reaches 65540 and is cut to 65535.
  long long next = static_cast<long long>(*value) + step;
  if (next < lowest) next = lowest;
  if (next > highest) next = highest;
  *value = static_cast<int>(next);
  if (row.shown) {
    DrawLabel(layout, row, label);
    char text[16];
    std::snprintf(text, sizeof text, "%d", *value);
    DrawStepper(layout, box, text);
  }
  return *value != before;
}

bool PanelButton(PanelLayout* layout, const char* label) {
  const Row row = BeginRow(layout);
  // The whole row takes the press, not just the box drawn in it.
  const bool pressed = row.clicked || Activated(layout, row);
  if (row.shown) {
    const SoundBoard* board = layout->board;
    // Grows with the label, with a margin of kArrowWidth on both sides, but short labels keep the
    // minimum width.
    int width = FormattedTextWidth(board->labelFont, "%s", label) + 2 * kArrowWidth;
    if (width < kButtonMinimum) width = kButtonMinimum;
    const ButtonRect box = {row.rect.x1 + kControlInset, row.rect.y1 + kControlInset,
                            row.rect.x1 + kControlInset + width, row.rect.y2 - kControlInset};
    FillRect(box, board->colourIdle);
    DrawCentred(layout, box, label);
  }
  return pressed;
}

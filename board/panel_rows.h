// The settings panel's rows, in immediate mode: each call lays out one row,
// reacts to the mouse and the keys and draws it, in one place. A row is
// used with the mouse (a click) and with the keys: Tab / Shift+Tab or Down /
// Up move the focus, Space or Enter press or toggle the focused row, Left /
// Right change its choice or number (Shift: ten steps at once). Each row
// returns true in the frame its value changed or it was pressed.
#pragma once

#include "slots/button_rect.h"

struct SoundBoard;

// The frame's pointer and keys as the rows see them.
struct PanelInput {
  int mouseX;
  int mouseY;
  bool press;       // the left button went down this frame
  bool activate;    // Space or Enter went down
  bool decrease;    // Left went down (or repeats)
  bool increase;    // Right went down (or repeats)
  bool largeSteps;  // Shift held: a number moves ten at a time
};

constexpr int kPanelRowLimit = 128;  // focusable rows whose places are kept

// Where the rows go and what they answer to this frame. The rows flow down
// a column and on into the next one when a column is full; when the last
// column is full they go on below the view, a view's height further down,
// in the first column again. The view shows them moved up by scroll: only
// the rows wholly inside top..bottom are drawn and answer the mouse.
struct PanelLayout {
  const SoundBoard* board;  // fonts and colours
  int left;                 // the first column's left edge
  int columnWidth;
  int columnGap;
  int columns;
  int top;      // where a column's rows start
  int bottom;   // where they must end
  int column;   // the column being filled
  int y;        // the next row's top
  int rows;     // focusable rows laid out so far this frame
  int focus;    // the focused row, counted like rows; -1 none
  int clicked;  // the row the mouse pressed this frame, -1 none
  PanelInput input;
  int scroll;  // pixels the rows are moved up by, 0..
  int band;    // the view's height the rows are laid out in, counted from 0
  int extent;  // how far below top the rows laid out so far reach, unscrolled
  ButtonRect places[kPanelRowLimit];  // the focusable rows' places, unscrolled
};

// What the panel keeps from one frame to the next to scroll its rows.
struct PanelScroll {
  int offset;  // the layout's scroll
  int extent;  // the rows' reach last frame
  int placeCount;
  ButtonRect places[kPanelRowLimit];  // last frame's, unscrolled
};

constexpr int kPanelRowHeight = 44;
constexpr int kPanelTextHeight = 26;

void PanelHeading(PanelLayout* layout, const char* text);
void PanelText(PanelLayout* layout, const char* text);
// On or off: a click on the row, Space or Enter flips it; Left turns it
// off, Right on.
bool PanelSwitch(PanelLayout* layout, const char* label, bool* on);
// One of count items: Left / Right or a click on the arrows step through
// them (a click elsewhere on the row, Space or Enter, takes the next one,
// wrapping round).
bool PanelChoice(PanelLayout* layout, const char* label, const char* const* items, int count,
                 int* chosen);
// A whole number in lowest..highest: Left / Right or a click on the arrows
// step it.
bool PanelNumber(PanelLayout* layout, const char* label, int* value, int lowest, int highest);
// A click, Space or Enter presses it.
bool PanelButton(PanelLayout* layout, const char* label);

// Lays out the rect of the next row of the given height, moving to the next
// column when it does not fit (and below the view when no column is left);
// rect is where it is drawn, scrolled. False when it is not wholly in view.
bool NextPanelRow(PanelLayout* layout, int height, ButtonRect* rect);

// Before the rows of a frame: the wheel's notches (up positive) scroll the
// rows by a row's height each, within what they reached last frame; then,
// when the focus moved this frame (focusMoved), its row is scrolled into
// view. Sets the layout's scroll.
void ScrollPanelRows(PanelScroll* scroll, PanelLayout* layout, int notches, bool focusMoved);
// After the rows: keeps where they went for the next frame, and draws a
// scroll bar at x..x + width beside the view while some rows are out of it.
void FinishPanelRows(PanelScroll* scroll, const PanelLayout& layout, int x, int width);

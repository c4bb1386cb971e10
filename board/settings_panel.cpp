#include "board/settings_panel.h"

#include "board/board.h"
#include "board/key_edges.h"
#include "board/panel_rows.h"
#include "platform/platform.h"

namespace {

// Where the board's controls see the pointer while the panel has it.
constexpr int kPointerAway = -100000;

constexpr int kPanelKeyCodes[] = {kKeyF2,          kKeyTab,       kKeyUp,        kKeyDown,
                                  kKeyLeft,        kKeyRight,     kKeySpace,     kKeyEnter,
                                  kKeyKeypadEnter, kKeyLeftShift, kKeyRightShift};
enum PanelKey {
  kF2,
  kTab,
  kUp,
  kDown,
  kLeft,
  kRight,
  kSpace,
  kEnter,
  kKeypadEnter,
  kLeftShift,
  kRightShift,
  kPanelKeyCount
};

struct PanelState {
  bool open;
  bool openedThisFrame;  // the click or key that opened it does nothing inside
  int focus;
  int rowCount;  // the focusable rows of the last frame
  int mouseX;
  int mouseY;
  bool press;        // the left button went down this frame
  bool buttonsHeld;  // a button went down while the panel was open and is not up yet
  KeyEdges keys;
  PanelScroll scroll;
};

PanelState panel;

constexpr int kColumns = 2;
constexpr int kColumnGap = 40;
constexpr int kInset = 20;
constexpr int kTitleHeight = 56;
constexpr int kHintHeight = 34;
constexpr int kScrollBarWidth = 8;
constexpr int kScrollBarInset = 8;  // from the panel's right edge

bool ShiftDown() {
  return KeyIsDown(panel.keys, kLeftShift) || KeyIsDown(panel.keys, kRightShift);
}

// Tab / Shift+Tab and Down / Up move the focus round the rows: true when
// a key asked to.
bool MoveFocus() {
  int step = 0;
  if (KeyPressedOrRepeated(panel.keys, kTab)) step = ShiftDown() ? -1 : 1;
  if (KeyPressedOrRepeated(panel.keys, kDown)) step = 1;
  if (KeyPressedOrRepeated(panel.keys, kUp)) step = -1;
  if (panel.rowCount <= 0) {
    panel.focus = 0;
    return false;
  }
  panel.focus = ((panel.focus + step) % panel.rowCount + panel.rowCount) % panel.rowCount;
  return step != 0;
}

PanelInput InputOfFrame() {
  PanelInput input{};
  input.mouseX = panel.mouseX;
  input.mouseY = panel.mouseY;
  if (panel.openedThisFrame) {
    input.mouseX = input.mouseY = kPointerAway;
    return input;
  }
  input.press = panel.press;
  input.activate = KeyWentDown(panel.keys, kSpace) || KeyWentDown(panel.keys, kEnter) ||
                   KeyWentDown(panel.keys, kKeypadEnter);
  input.decrease = KeyPressedOrRepeated(panel.keys, kLeft);
  input.increase = KeyPressedOrRepeated(panel.keys, kRight);
  input.largeSteps = ShiftDown();
  return input;
}

void DrawFrame(const SoundBoard* board) {
  const ButtonRect& r = kSettingsPanelRect;
  // The board stays in sight, dimmed, behind the panel.
  SetBlendMode(kBlendAlpha, 110);
  DrawRect(0, 0, kScreenWidth, kScreenHeight, MakeColour(0, 0, 0), 1);
  SetBlendMode(kBlendAlpha, 255);
  DrawRect(r.x1, r.y1, r.x2, r.y2, MakeColour(250, 250, 250), 1);
  DrawRect(r.x1, r.y1, r.x2, r.y2, board->colourStripFrame, 0);
  DrawRect(r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y1 + kTitleHeight, MakeColour(0, 127, 127), 1);
  DrawFormattedText(r.x1 + kInset, r.y1 + (kTitleHeight - board->labelFontSize) / 2,
                    MakeColour(255, 255, 255), board->labelFont, "%s", "設定");
  DrawFormattedText(r.x1 + kInset, r.y2 - kHintHeight + (kHintHeight - board->nameFontSize) / 2,
                    board->colourText, board->nameFont, "%s",
                    "Tab・↑↓: 移動　Space・Enter: 切り替え　←→: 変更　F2・Esc: 閉じる");
}

// The close control at the title's right end: true when clicked.
bool RunCloseControl(const SoundBoard* board, const PanelInput& input) {
  const ButtonRect& r = kSettingsCloseRect;
  const bool hovered = IsInside(r, input.mouseX, input.mouseY);
  DrawRect(r.x1, r.y1, r.x2, r.y2, hovered ? board->colourActive : MakeColour(250, 250, 250), 1);
  const int width = FormattedTextWidth(board->labelFont, "%s", "×");
  DrawFormattedText(
      r.x1 + (r.x2 - r.x1 - width) / 2, r.y1 + (r.y2 - r.y1 - board->labelFontSize) / 2,
      hovered ? MakeColour(255, 255, 255) : board->colourText, board->labelFont, "%s", "×");
  return hovered && input.press;
}

}  // namespace

bool SettingsPanelOpen() {
  return panel.open;
}

void OpenSettingsPanel(SoundBoard*) {
  if (panel.open) return;
  panel.open = true;
  panel.openedThisFrame = true;
  panel.focus = 0;
  panel.scroll.offset = 0;
}

void CloseSettingsPanel(SoundBoard*) {
  panel.open = false;
}

void ResetSettingsPanel() {
  panel = PanelState{};
}

void TakePointerForPanel(SoundBoard* board) {
  if (!panel.open) {
    if (!panel.buttonsHeld) return;
    // A button still held from the panel: the board sees it only once it
    // has been let go, so its release clicks nothing there either.
    panel.buttonsHeld = board->leftDown == 1 || board->rightDown == 1;
    board->leftDown = board->leftDownBefore = 0;
    board->rightDown = board->rightDownBefore = 0;
    return;
  }
  panel.buttonsHeld = board->leftDown == 1 || board->rightDown == 1;
  panel.mouseX = board->mouseX;
  panel.mouseY = board->mouseY;
  panel.press = board->leftDown == 1 && board->leftDownBefore == 0;
  board->mouseX = kPointerAway;
  board->mouseY = kPointerAway;
  // Held buttons stay as they are, without an edge: the board's next frame
  // after the panel closes sees no click that went to the panel.
  board->leftDownBefore = board->leftDown;
  board->rightDownBefore = board->rightDown;
}

void RunSettingsControl(SoundBoard* board) {
  const ButtonRect& r = kSettingsControlRect;
  const bool hovered = IsInside(r, board->mouseX, board->mouseY);
  if (hovered && board->leftDown == 1 && board->leftDownBefore == 0) OpenSettingsPanel(board);
  if (hovered) DrawHoverHalo(board, r);
  DrawRect(r.x1, r.y1, r.x2, r.y2, panel.open ? board->colourActive : board->colourIdle, 1);
  const int width = FormattedTextWidth(board->nameFont, "%s", "設定");
  DrawFormattedText(r.x1 + (r.x2 - r.x1 - width) / 2,
                    r.y1 + (r.y2 - r.y1 - board->nameFontSize) / 2, board->colourText,
                    board->nameFont, "%s", "設定");
}

void RunSettingsPanel(SoundBoard* board) {
  ReadKeyEdges(&panel.keys, kPanelKeyCodes, kPanelKeyCount);
  if (KeyWentDown(panel.keys, kF2)) {
    if (panel.open) {
      CloseSettingsPanel(board);
    } else {
      OpenSettingsPanel(board);
    }
  }
  if (!panel.open) return;
  const bool focusMoved = !panel.openedThisFrame && MoveFocus();
  const PanelInput input = InputOfFrame();
  panel.openedThisFrame = false;

  DrawFrame(board);
  if (RunCloseControl(board, input)) {
    CloseSettingsPanel(board);
    return;
  }
  const ButtonRect& r = kSettingsPanelRect;
  PanelLayout layout{};
  layout.board = board;
  layout.columns = kColumns;
  layout.columnGap = kColumnGap;
  layout.left = r.x1 + kInset;
  layout.columnWidth = (r.x2 - r.x1 - 2 * kInset - (kColumns - 1) * kColumnGap) / kColumns;
  layout.top = r.y1 + kTitleHeight + 10;
  layout.bottom = r.y2 - kHintHeight;
  layout.y = layout.top;
  layout.focus = panel.focus;
  layout.clicked = -1;
  layout.input = input;
  // The wheel over the panel scrolls its rows.
  const int notches = IsInside(r, input.mouseX, input.mouseY) ? GetMouseWheel() : 0;
  ScrollPanelRows(&panel.scroll, &layout, notches, focusMoved);
  DrawShowSection(&layout, board);
  DrawOutputSection(&layout, board);
  DrawRemoteSection(&layout, board);
  FinishPanelRows(&panel.scroll, layout, r.x2 - kScrollBarInset - kScrollBarWidth, kScrollBarWidth);
  panel.rowCount = layout.rows;
  if (layout.clicked >= 0) panel.focus = layout.clicked;
  if (panel.focus >= panel.rowCount) panel.focus = 0;
}

/*
 * Creates, lays out and tears down the one SoundBoard, and carries out the actions that reach
 * across its slots: group volumes, stopping or fading, page turns and the search for missing
 * files. CreateBoard has to come first, because InitBoard measures labels with the fonts made
 * there and pushes the stored levels into the slots that hold a sound. SlotLookOf gathers the
 * board's fonts and colours into one value for the slot code. DestroyBoard ends running copies
 * before it frees the slots.
 */
#include "board/board.h"

#include <cstdlib>

#include "board/control_pass.h"
#include "board/midi_control.h"
#include "board/osc_remote.h"
#include "board/settings_panel.h"
#include "board/show_lock.h"
#include "board/window_keys.h"
#include "slots/slot.h"
#include "slots/slot_actions.h"

namespace {

// How long the end waits for the copies still running to stop.
constexpr int kCopyStopMilliseconds = 1000;

int LabelWidth(const SoundBoard* board, const char* text) {
  return FormattedTextWidth(board->labelFont, "%s", text);
}

}  // namespace

SoundBoard* CreateBoard() {
  // Zeroed memory gives empty slot pointers, keys and buttons up, and switches off. No constructor
  // runs, so a field that must start at anything but zero has to be set below.
  SoundBoard* board = static_cast<SoundBoard*>(std::calloc(1, sizeof(SoundBoard)));
  if (board == nullptr) return nullptr;
  board->mainVolume = 50.0f;
  board->page6Volume = 50.0f;
  board->pageIndex = 0;
  board->repeatArmed = 0;
  board->playMode = 1;
  board->oscPort = kOscDefaultPort;
  // These take no board: what they reset lies outside the struct, where calloc does not reach.
  ResetOscRemote();
  ResetSettingsPanel();
  ResetMidiControl();
  ResetShowLock();
  ResetWindowKeys();

  board->nameFontSize = 18;
  board->nameFont = CreateFontToHandle(kFontFace, board->nameFontSize, -1, kFontAntialiased);
  board->labelFontSize = 26;
  board->labelFont = CreateFontToHandle(kFontFace, board->labelFontSize, -1, kFontAntialiased);
  board->countdownFontSize = 40;
  board->countdownFont =
      CreateFontToHandle(kFontFace, board->countdownFontSize, -1, kFontAntialiased);

  board->colourIdle = MakeColour(0, 255, 0);
  board->colourActive = MakeColour(255, 0, 0);
  board->colourHover = MakeColour(0, 0, 255);
  board->colourEmpty = MakeColour(255, 0, 255);
  board->colourPage6Strip = MakeColour(0, 0, 192);
  board->colourText = MakeColour(0, 127, 127);
  board->colourMainStrip = MakeColour(0, 192, 0);
  board->colourStripFrame = MakeColour(0, 0, 0);

  GetMousePosition(&board->mouseX, &board->mouseY);
  return board;
}

void InitBoard(SoundBoard* board) {
  ApplyMainVolume(board);
  ApplyPage6Volume(board);

  // Each rect is 120 by 70, as kButtonWidth and kButtonHeight say. Labels are centred by those
  // constants and not by the rect, so the sizes must stay equal.
  board->nextPageRect = {1040, 103, 1160, 173};
  board->previousPageRect = {1040, 203, 1160, 273};
  board->repeatRect = {1040, 376, 1160, 446};
  board->playModeRect = {1040, 499, 1160, 569};
  board->stopAllRect = {1040, 622, 1160, 692};

  // Measured once here and reused in every frame's drawing. The strings must match the ones drawn
  // in control_buttons.cpp, or the labels sit off centre.
  board->repeatCaptionWidth = LabelWidth(board, "リピート");
  board->repeatOnWidth = LabelWidth(board, "有効");
  board->repeatOffWidth = LabelWidth(board, "無効");
  board->playModeCaptionWidth = LabelWidth(board, "再生方法");
  board->pressWidth = LabelWidth(board, "押す");
  board->releaseWidth = LabelWidth(board, "離す");
  board->nextPageLabelWidth = LabelWidth(board, "次ページ");
  board->previousPageLabelWidth = LabelWidth(board, "前ページ");
  board->stopAllLabelWidth = LabelWidth(board, "全て停止");
  MakeGlyphStrip(&board->countdownGlyphs, kCountdownCharacters, board->countdownFont,
                 board->countdownFontSize, SlotLookOf(board).colourMark);
}

void StopAllSounds(SoundBoard* board) {
  StopSlotSounds(SlotPageOf(board));
}

void StopOrFadeAllSounds(SoundBoard* board, bool fade) {
  if (fade) {
    FadeOutAllSounds(board);
  } else {
    StopAllSounds(board);
  }
  board->repeatArmed = 0;
}

void TurnPage(SoundBoard* board, int step) {
  // The remainder of a negative number is negative in C++, hence the second step: with six pages,
  // page 0 and step -1 give -1, then 5, then 5.
  board->pageIndex = ((board->pageIndex + step) % kPageCount + kPageCount) % kPageCount;
}

void FadeOutAllSounds(SoundBoard* board) {
  for (SoundSlot* slot : board->slots) {
    // A sound already fading is left alone, so a second request does not start its fade again.
    if (slot == nullptr || slot->soundHandle == -1 || slot->fading == 1) continue;
    if (GetSoundState(slot->soundHandle) != 1) continue;
    FadeOutSound(slot->soundHandle, kFadeOutMilliseconds);
    slot->fading = 1;
  }
}

namespace {

void ApplyLevel(SoundBoard* board, float percent, int first, int end) {
  // The range leaves out end, so the two groups meet at kMainGroupSlots without sharing a slot:
  // indexes 0 to 99, then 100 to 119.
  const int level = PlatformLevel(percent);
  for (int i = first; i < end; ++i) {
    SoundSlot* slot = board->slots[i];
    if (slot != nullptr && slot->soundHandle != -1) SetSoundVolume(level, slot->soundHandle);
  }
}

}  // namespace

void RetryMissingSounds(SoundBoard* board) {
  // One count for the whole program, not for each board. The first check comes on call 120, not on
  // the first call.
  static int frames = 0;
  if (++frames < kMissingCheckFrames) return;
  frames = 0;
  const SlotLook look = SlotLookOf(board);
  for (int i = 0; i < kSlotCount; ++i) {
    SoundSlot* slot = board->slots[i];
    if (slot == nullptr || slot->missing == 0) continue;
    // The index counts from 0, so 99 is slot 100, the last on the main level. The level is passed
    // along because ApplyLevel skipped this slot while it had no sound.
    const float level = i < kMainGroupSlots ? board->mainVolume : board->page6Volume;
    RetryMissingSound(slot, look, PlatformLevel(level));
  }
}

void ApplyMainVolume(SoundBoard* board) {
  ApplyLevel(board, board->mainVolume, 0, kMainGroupSlots);
}

void ApplyPage6Volume(SoundBoard* board) {
  ApplyLevel(board, board->page6Volume, kMainGroupSlots, kSlotCount);
}

void DestroyBoard(SoundBoard* board) {
  if (board == nullptr) return;
  // A copy still running is stopped: its slot's list name stays as it was.
  EndSlotCopies(board->slots, kCopyStopMilliseconds);
  // Sounds are deleted all together, so the loop below has only the slots' own memory to free.
  DeleteAllImages();
  DeleteAllSounds();
  // Taken by reference so that the null lands in the array itself. Empty slots need no test, as
  // free accepts null.
  for (SoundSlot*& slot : board->slots) {
    std::free(slot);
    slot = nullptr;
  }
  std::free(board);
}

SlotLook SlotLookOf(const SoundBoard* board) {
  // The values are matched to SlotLook's fields by position, so their order here must follow that
  // struct.
  SlotLook look{board->nameFont,          board->nameFontSize, board->colourText,
                board->colourIdle,        board->colourActive, board->colourHover,
                board->colourEmpty,       kScreenWidth,        MakeColour(48, 48, 48),
                MakeColour(255, 255, 255)};
  look.countdownFont = board->countdownFont;
  look.countdownFontSize = board->countdownFontSize;
  // This points into the board, so a look must not outlive it. While InitBoard is making the strip
  // for the first time, the count is still 0 and the pointer is not set.
  if (board->countdownGlyphs.count > 0) look.countdownGlyphs = &board->countdownGlyphs;
  look.colourMark = MakeColour(0, 0, 0);
  look.colourBarTrack = MakeColour(255, 170, 170);
  look.levelShownSlot = board->levelShownSlot;
  look.colourPreview = MakeColour(255, 170, 0);
  return look;
}

void DrawHoverHalo(const SoundBoard* board, const ButtonRect& rect) {
  DrawHalo(rect, board->colourHover);
}

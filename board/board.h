// The one board: page, repeat, play mode, levels, fonts, colours, control
// layout, pointer state and the 120 slots.
#pragma once

#include "board/midi_bindings.h"
#include "platform/platform.h"
#include "slots/button_rect.h"
#include "slots/glyph_strip.h"
#include "slots/slot.h"

constexpr int kMainGroupSlots = 100;  // slots 1-100 follow mainVolume
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 70;
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;
constexpr const char* kFontFace = "ＭＳ ゴシック";

struct SoundBoard {
  ButtonRect stopAllRect;
  int stopAllLabelWidth;
  int pageIndex;
  ButtonRect nextPageRect;
  ButtonRect previousPageRect;
  int nextPageLabelWidth;
  int previousPageLabelWidth;
  unsigned repeatArmed;
  ButtonRect repeatRect;
  int repeatCaptionWidth;
  int repeatOnWidth;
  int repeatOffWidth;
  int playMode;  // 1: slots trigger on press, 0: on release
  ButtonRect playModeRect;
  int playModeCaptionWidth;
  int pressWidth;
  int releaseWidth;
  int labelFontSize;
  int labelFont;
  int nameFontSize;
  int nameFont;
  int countdownFontSize;  // the time left on a playing button
  int countdownFont;
  GlyphStrip countdownGlyphs;  // its characters, made once (glyph_strip.h)
  int levelShownSlot;          // the slot whose level the wheel last turned, 0 none
  long long levelShownUntil;   // until when its name at the top shows that level
  int mouseX;
  int mouseY;
  int leftDown;
  int leftDownBefore;
  int rightDown;
  int rightDownBefore;
  int middleDown;
  int middleDownBefore;
  unsigned keysDown;        // bit set of the board keys held (board_keys.h)
  unsigned keysDownBefore;  // the same in the frame before
  Colour colourIdle;
  Colour colourActive;
  Colour colourHover;
  Colour colourEmpty;
  Colour colourPage6Strip;
  Colour colourText;
  Colour colourMainStrip;
  Colour colourStripFrame;
  float mainVolume;   // percent, slots 1-100
  float page6Volume;  // percent, slots 101-120
  // Kept in the board's own file (app/show_file.h).
  bool matchLoudness;  // every sound played at one loudness
  bool showLock;       // guards against slips during a show (show_lock.h)
  // OSC remote control (osc_remote.h): off at first, port 9000, on
  // 127.0.0.1 alone unless opened to the network.
  bool oscEnabled;
  int oscPort;
  bool oscNetwork;
  MidiSetup midi;  // MIDI inputs, learned bindings, pad colours
  SoundSlot* slots[kSlotCount];
  // The outputs chosen, by device name: "" is the system's default for the
  // main output and no cue output (see board/outputs.h).
  char outputMain[kPathLength];
  char outputCue[kPathLength];
};

SoundBoard* CreateBoard();
// Once the board files are read (LoadBoardFiles): applies the two levels
// to the slots and lays out the controls.
void InitBoard(SoundBoard* board);
void StopAllSounds(SoundBoard* board);
// Every playing sound that is not fading yet starts to fade out.
void FadeOutAllSounds(SoundBoard* board);
// Stop-all, by its button or its keys: every sound stops, or fades out while
// Shift is held; repeat is disarmed.
void StopOrFadeAllSounds(SoundBoard* board, bool fade);
// Turns the page by step (+1 next, -1 previous), wrapping round.
void TurnPage(SoundBoard* board, int step);
void ApplyMainVolume(SoundBoard* board);
// Every kMissingCheckFrames frames: the slots whose listed file is missing
// look for it again, and load it once it is there.
constexpr int kMissingCheckFrames = 120;
void RetryMissingSounds(SoundBoard* board);
void ApplyPage6Volume(SoundBoard* board);
void DestroyBoard(SoundBoard* board);

// Filled rectangle in colourHover reaching kHaloMargin beyond rect.
// The name font and colours above, as the slots draw with them.
SlotLook SlotLookOf(const SoundBoard* board);
void DrawHoverHalo(const SoundBoard* board, const ButtonRect& rect);

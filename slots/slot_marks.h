// What a loaded button shows below its name about its sound: while it
// plays, the time it has left (large), a bar along its bottom that empties,
// whether it loops or fades; while idle, its length (small); and its own
// level when that is not 0 dB. The small texts are drawn into images of the
// slot once each time they change; each frame only draws those images. The
// countdown is drawn each frame from the board's glyph strip of its
// characters (glyph_strip.h), so that its changes cost no drawing.
#pragma once

#include <cstddef>

#include "platform/platform.h"
#include "slots/button_rect.h"

struct SoundSlot;
struct SlotLook;

// In the last ten seconds of a sound played once, its countdown and bar
// blink: shown for the first half of each second left, hidden for the other.
constexpr int kWarnMilliseconds = 10000;
constexpr int kBlinkMilliseconds = 500;
constexpr int kBarHeight = 7;
constexpr int kBarPermille = 1000;
constexpr int kMarkTextLength = 48;

struct SlotMarks {
  char countdown[kMarkTextLength];  // the time left; empty while idle
  char state[kMarkTextLength];  // "ループ" / "フェード" while playing, the length while idle
  char level[kMarkTextLength];  // the slot's own level, empty at 0 dB
  int barPermille;              // the bar's length left, 0..1000; -1: no bar
  int warning;                  // 1 in the last ten seconds of a sound played once
  int hidden;                   // 1 while the warning's blink hides countdown and bar
};

// The images a slot keeps its mark texts in, and the texts they hold.
struct SlotMarkImages {
  int made;  // 1 once the images are made
  int countdownImage;
  int stateImage;
  int levelImage;
  int countdownWidth;
  int levelWidth;
  char countdown[kMarkTextLength];
  char state[kMarkTextLength];
  char level[kMarkTextLength];
  int renders;  // texts drawn into the images so far
};

constexpr int kMarkImagesPerSlot = 3;
// Makes the slot's mark images, once, as the slot is made.
void MakeSlotMarkImages(SoundSlot* slot, const SlotLook& look);

// m:ss, rounded up to the second; below ten seconds 0:0s.t, rounded up to
// the tenth. Nothing for a negative time.
void FormatShowTime(int milliseconds, char* text, std::size_t size);
// The marks for a sound at times with the slot's own level.
SlotMarks ChooseSlotMarks(const SoundTimes& times, int levelDb);
// "+3 dB", "-12 dB"; empty for 0.
void FormatLevel(int levelDb, char* text, std::size_t size);
// Draws the marks of a loaded slot over its lower part.
void DrawSlotMarks(SoundSlot* slot, const SlotLook& look);
// The same within area, a part of the slot's rect: the countdown centred
// in it, the bar along its bottom and the small texts just above the bar.
void DrawSlotMarksIn(SoundSlot* slot, const SlotLook& look, const ButtonRect& area);

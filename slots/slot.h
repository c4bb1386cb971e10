// One sound button: its sound, where it came from, its name and its place.
#pragma once

#include "platform/platform.h"
#include "slots/button_rect.h"

constexpr int kSlotCount = 120;
constexpr int kSlotsPerPage = 20;
constexpr int kPageCount = 6;
constexpr int kFadeOutMilliseconds = 2000;  // a stop with Shift held
constexpr int kHaloMargin = 10;
constexpr int kPathLength = 260;
constexpr int kSlotWidth = 170;
constexpr int kSlotHeight = 143;
constexpr int kNameImageWidth = 170;
// Folder of the sound files, below the board folder.
constexpr const char* kSoundFolderPrefix = "se/";

struct SoundSlot {
  int nameImage;    // kNameImageWidth x name font size, with alpha
  int hovered;      // 1 while the mouse is over it (current page only)
  int slotNumber;   // 1..120
  int soundHandle;  // -1 when empty
  int x;
  int y;
  ButtonRect rect;
  char filePath[kPathLength];     // all zero when empty
  char displayName[kPathLength];  // file name without folder and extension
  // What the slot list keeps for this slot: the path inside the sound
  // folder, byte for byte as the list had it. Kept while a listed sound
  // does not load, so that an unplugged drive does not wipe the list.
  char listName[kPathLength];
  int fading;  // 1 from a fade-out until the sound is started or stopped again
};

// What a slot draws with: the board's name font and colours.
struct SlotLook {
  int nameFont;
  int nameFontSize;
  Colour colourText;
  Colour colourIdle;
  Colour colourActive;
  Colour colourHover;
  Colour colourEmpty;
  int windowWidth;  // the hovered slot's name is centred across the window
};

// listName is a path inside the sound folder as the slot list holds it,
// possibly empty.
SoundSlot* CreateSlot(int index, int x, int y, const char* listName, const SlotLook& look);
// Derives displayName from filePath and redraws nameImage.
void RenderSlotName(SoundSlot* slot, const SlotLook& look);
// Swaps the slot's sound for the file chosen at newPath (kept in the sound
// folder), played at the pages 1-5 level mainVolume (percent). A file that
// does not load, or whose name the slot list cannot hold (a line break),
// leaves the slot as it was and is said on the board.
void ReplaceSlotSound(SoundSlot* slot, const char* newPath, const SlotLook& look, float mainVolume);
// Gives the slot the file at path if it loads (kept in the sound folder,
// as above); a file that does not load, or whose name has a line break,
// leaves the slot as it was. True when the slot took it.
bool OfferSlotSound(SoundSlot* slot, const char* path, const SlotLook& look, float mainVolume);
void DrawSlot(const SoundSlot* slot, const SlotLook& look);
// Filled rectangle in colour reaching kHaloMargin beyond rect.
void DrawHalo(const ButtonRect& rect, Colour colour);
// Platform level 0..255 of a percent level, truncated.
int PlatformLevel(float percent);

// Grid position of slot index 0..119: five columns, four rows per page.
int SlotGridX(int index);
int SlotGridY(int index);
// False when path holds a line break: the slot list has one line a name.
bool FitsOnOneLine(const char* path);
// The text after the last folder separator of path.
const char* FileNameOf(const char* path);

// One sound button: its sound, where it came from, its name and its place.
#pragma once

#include "platform/platform.h"
#include "slots/button_rect.h"
#include "slots/slot_marks.h"

constexpr int kSlotCount = 120;
constexpr int kSlotsPerPage = 20;
constexpr int kPageCount = 6;
constexpr int kFadeOutMilliseconds = 2000;  // a stop with Shift held
constexpr int kHaloMargin = 10;
// Names the slot list holds, and paths below the sound folder.
constexpr int kPathLength = 260;
// A full path from the dialog or a drop: as long as the system allows.
constexpr int kFullPathLength = 4096;
constexpr int kSlotWidth = 170;
constexpr int kSlotHeight = 143;
constexpr int kNameImageWidth = 170;
// Folder of the sound files, below the board folder.
constexpr const char* kSoundFolderPrefix = "se/";

// What became of the file last given to a slot or listed for it, for the
// board to tell the user.
enum class SlotNotice {
  kNone,
  kPreparing,       // it plays from where it is while its copy into the sound folder runs
  kCopyFailed,      // the copy cannot be made: it plays from where it is until the board ends
  kNameTooLong,     // the sound folder cannot hold it under its name: as kCopyFailed
  kNotRegular,      // not a regular file (a FIFO, a device): not copied
  kNotLoaded,       // not a sound the board plays: the slot did not take it
  kMissing,         // the listed file is not in the sound folder; it loads once it appears
  kCopyUnfinished,  // the board ended before the copy did: the list keeps the earlier name
};

struct SlotLoudness {
  int known;
  double lufs;  // integrated loudness; -HUGE_VAL silent
  double truePeakDb;
  long long size;  // the file's, when measured
  long long modified;
};

struct SoundSlot {
  int nameImage;    // kNameImageWidth x name font size, with alpha
  int hovered;      // 1 while the mouse is over it (current page only)
  int slotNumber;   // 1..120
  int soundHandle;  // -1 when empty
  int x;
  int y;
  ButtonRect rect;
  char filePath[kFullPathLength];  // all zero when empty
  char displayName[kPathLength];   // file name without folder and extension
  // What the slot list keeps for this slot: the path inside the sound
  // folder, byte for byte as the list had it. Kept while a listed sound
  // does not load, so that an unplugged drive does not wipe the list.
  char listName[kPathLength];
  int fading;  // 1 from a fade-out until the sound is started or stopped again
  // 1 while the sound's copy into the sound folder runs: it plays from
  // where it was chosen meanwhile, and listName keeps what it held before.
  int preparing;
  // 1 while the listed file is missing from the sound folder: the slot is
  // empty, shows listName and loads the file once it appears.
  int missing;
  SlotNotice notice;  // the last outcome, kNone when all went well
  // The button's own level, in dB on top of its strip's: kLowestLevelDb to
  // kHighestLevelDb, 0 at first and for every new sound given to it.
  int levelDb;
  SlotMarkImages marks;  // the time left, length and level shown below the name
  // The loudness of the slot's file as last measured, for the board to
  // match; known is 0 until it is measured (and again for a new sound).
  SlotLoudness loudness;
  int loudnessRequest;  // the measurement running for it, 0 none
  int loudnessChecked;  // 1 + the sound handle whose file was last checked; 0 none
};

constexpr int kLowestLevelDb = -40;
constexpr int kHighestLevelDb = 12;

// What a slot draws with: the board's name font and colours.
struct GlyphStrip;

struct SlotLook {
  int nameFont;
  int nameFontSize;
  Colour colourText;
  Colour colourIdle;
  Colour colourActive;
  Colour colourHover;
  Colour colourEmpty;
  int windowWidth;           // the hovered slot's name is centred across the window
  Colour colourBand;         // the band a missing or preparing slot shows its state in
  Colour colourBandText;     // its text
  Colour colourPreview = 0;  // the frame and band of a slot whose preview plays
  int countdownFont = -1;    // the time left of a playing sound
  int countdownFontSize = 0;
  // The countdown font's characters in colourMark, made once; null: the
  // countdown is laid out as text.
  const GlyphStrip* countdownGlyphs = nullptr;
  Colour colourMark = 0;      // the time left and the bar
  Colour colourBarTrack = 0;  // behind the bar
  // The slot (number) whose hovered name shows its level, as the wheel
  // changes it; 0 none.
  int levelShownSlot = 0;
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
// Takes what the copies of chosen files into the sound folder have finished
// since the last call: each such slot is then named by its copy (or, where
// the copy could not be made, as before). Never waits. The number of slots
// whose list name changed.
int FinishSlotCopies(SoundSlot* const* slots, const SlotLook& look);
// Before the last save: gives the copies still running up to milliseconds
// in all to end by themselves, then takes what ended (as FinishSlotCopies),
// so that a file dropped just before the end is kept by its copy.
int SettleSlotCopies(SoundSlot* const* slots, const SlotLook& look, int milliseconds);
// At the end: stops the copies still running (waiting at most
// milliseconds); their slots keep the list names they had before, and a
// line on standard error says so for each.
void EndSlotCopies(SoundSlot* const* slots, int milliseconds);
// Tries again to load the listed sound of a slot whose file was missing:
// true when it now loaded (then played at level, 0..255).
bool RetryMissingSound(SoundSlot* slot, const SlotLook& look, int level);
void DrawSlot(SoundSlot* slot, const SlotLook& look);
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

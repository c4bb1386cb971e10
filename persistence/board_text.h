// The text of the two board files, read and written without touching any
// file: config.txt (two levels and the play mode) and se_list.txt (one
// line for each slot: its sound's path inside the sound folder).
#pragma once

#include <string>

#include "slots/list_name.h"

constexpr int kListedSlots = 120;
constexpr int kListNameLength = 260;

struct BoardSettings {
  float mainVolume;   // percent, 0..100
  float page6Volume;  // percent, 0..100
  int playMode;       // 1 press, 0 release
};

// The settings of a board that has no settings file.
BoardSettings DefaultSettings();
// Reads config.txt's text over settings: each value that cannot be read
// keeps what settings held; levels are clamped to 0..100.
void ParseSettings(const std::string& text, BoardSettings* settings);
std::string FormatSettings(const BoardSettings& settings);

// The slot list's text as its 120 names: empty for a missing line, and for
// one that is too long, holds a NUL byte or leaves the sound folder.
void ParseSlotList(const std::string& text, char (*names)[kListNameLength]);
// The list of 120 lines for these names; a null or empty name, or one that
// cannot stand on a line, is written as "no_sound".
std::string FormatSlotList(const char* const* names);

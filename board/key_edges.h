// Keys read straight from the platform by the controls that keep their own
// (the settings panel, the window's keys), with their press edges and a
// repeat while one is held.
#pragma once

struct KeyEdges {
  unsigned long long down;     // bit i: codes[i] held this frame
  unsigned long long before;   // the same in the frame before
  unsigned long long repeats;  // bit i: a held key's repeat is due this frame
  long long heldSince[64];     // when each key went down, milliseconds
  long long lastRepeat[64];
};

// A held key repeats after kKeyRepeatDelay, then every kKeyRepeatPeriod.
constexpr int kKeyRepeatDelay = 400;
constexpr int kKeyRepeatPeriod = 50;

// Reads the keys codes[0..count) (count at most 64) into bits 0..count-1.
void ReadKeyEdges(KeyEdges* keys, const int* codes, int count);
bool KeyIsDown(const KeyEdges& keys, int bit);
// Went down this frame.
bool KeyWentDown(const KeyEdges& keys, int bit);
// Went down this frame, or held long enough for its next repeat.
bool KeyPressedOrRepeated(const KeyEdges& keys, int bit);

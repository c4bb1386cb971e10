// Below the page indicator: how many sounds play on the pages not shown,
// and on which of them, so that nothing plays out of sight unnoticed.
#pragma once

struct SoundBoard;

struct OtherPagesPlaying {
  int sounds;         // playing on pages other than the current one
  unsigned pageBits;  // bit p: something plays on page p (never the current one)
};

OtherPagesPlaying FindOtherPagesPlaying(const SoundBoard* board);
// Draws the count and the pages in two short lines under the indicator;
// nothing while every playing sound is on the current page.
void DrawOtherPagesPlaying(const SoundBoard* board);

// The five buttons right of the slot grid and the page indicator. Each acts
// on the press edge of the left button, whatever the play mode.
#pragma once

struct SoundBoard;

void RunStopAllButton(SoundBoard* board);
void RunRepeatToggle(SoundBoard* board);
void RunPlayModeToggle(SoundBoard* board);
// Next page, previous page, then the page indicator.
void RunPageButtons(SoundBoard* board);

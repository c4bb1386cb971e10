// The buttons' own levels: the mouse wheel over a loaded button of the
// current page turns its level by 1 dB a notch, and each frame every loaded
// button's sound is given its level, on top of its strip's.
#pragma once

struct SoundBoard;

// How long the name at the top shows the level after the wheel last turned.
constexpr int kLevelShownMilliseconds = 1500;

// levelDb moved by notches dB, kept within kLowestLevelDb..kHighestLevelDb.
int StepSlotLevel(int levelDb, int notches);
void RunSlotWheel(SoundBoard* board);
// The gain each loaded slot's sound plays at, in dB above its strip's level.
double SlotGainDb(const SoundBoard* board, int index);
void ApplySlotLevels(SoundBoard* board);

// Where the board plays: the main output and the cue output chosen by
// device name, and the marks that say when an output is missing.
#pragma once

struct SoundBoard;

// Hands the board's choices (outputMain, outputCue) to the platform.
void ApplyBoardOutputs(const SoundBoard* board);
// Every frame, over everything else: a red band across the top while the
// main output has no device (its sounds go on, unheard, and end in time),
// and a notice while the main output plays on the default in place of the
// chosen device or the chosen cue device is not there.
void DrawOutputMarks(const SoundBoard* board);

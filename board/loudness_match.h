// Loudness matched on request: with the board's switch on, each loaded
// slot's file is measured once in the background (EBU R128), and its sound
// plays at kMatchedLufs, never raised so far that its true peak passes
// kMatchedPeakDb. A figure already measured for the same file (its size and
// modification time unchanged) is used as it is.
#pragma once

struct SoundBoard;

constexpr double kMatchedLufs = -16.0;
constexpr double kMatchedPeakDb = -1.0;
// Files checked (and measurements asked for) a frame, at most.
constexpr int kLoudnessChecksPerFrame = 8;

// The gain in dB that brings a file of this loudness and true peak to the
// matched loudness; 0 for a silent file.
double MatchGainDb(double lufs, double truePeakDb);
// Once a frame: asks for the measurements due and takes those finished.
void RunLoudnessMatch(SoundBoard* board);

// config.txt (two levels and the play mode) and se_list.txt (the file name
// of each slot's sound), in the board folder.
#pragma once

#include "app/board_saves.h"

struct SoundBoard;

constexpr const char* kConfigFileName = "config.txt";
constexpr const char* kSlotListFileName = "se_list.txt";
// The board's own file: app/show_file.h.

// Reads the slot list and asks the platform to start loading its sounds;
// may come before the kit starts, so that they load while it does. The
// list is read once: LoadBoardFiles takes what was read here. Writes
// nothing (after a save cut short it reads nothing either).
void PrefetchBoardSounds();
// Reads the three files into the board (a save cut short finished first; a file
// that is there but cannot be read, or is no regular file, is said on the
// board and left as it is) (the slot list unless
// PrefetchBoardSounds read it) and creates the 120 slots, which load their
// sounds one by one (taking what PrefetchBoardSounds began). Before
// InitBoard.
void LoadBoardFiles(SoundBoard* board);
// Saving them: board_saves.h.

// The board folder, where the board runs and keeps its files: the current
// directory as the program found it, a folder named on the command line,
// or the user's own board folder (--user-board, as the desktop starts it).
#pragma once

// What EnterBoardFolder gives when the board is to start.
constexpr int kStartBoard = -1;
// Exit code for a command line the board cannot start with.
constexpr int kBadCommandLine = 2;

// Reads the arguments and makes the board folder the current directory.
// kStartBoard to go on; otherwise the exit code to end with at once: 0
// after --help, kBadCommandLine with a message on stderr for an unknown
// option, more than one folder, or a folder that is missing, is not a
// folder or cannot be entered (the current directory then stays as it was
// and nothing is made).
int EnterBoardFolder(int argc, const char* const* argv);

// The user's board folder: zarbelle/board in the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share). False when there is none to name
// or it does not fit in length bytes.
bool UserBoardFolder(char* folder, unsigned length);

// The command line of a program that plays the running board: zarbelle
// --play 7 hands the command to the board this user runs and ends.
#pragma once

// kStartBoard (board_folder.h) when the command line holds no remote
// command; otherwise the exit code to end with at once: 0 when the running
// board took the command, 1 when no board runs (nothing is started) or it
// did not take it, kBadCommandLine with a message for a misused option.
int SendRemoteArguments(int argc, const char* const* argv);

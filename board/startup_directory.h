// The folder the program started in: the board folder, holding the two
// board files and the sound folder.
#pragma once

constexpr unsigned kStartupDirectoryLength = 1024;
extern char startupDirectory[kStartupDirectoryLength];

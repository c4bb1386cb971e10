// Opening a file for reading that may be something else with its name (a
// FIFO, a device): never waits, and gives only a regular file.
#pragma once

// A descriptor open for reading (blocking reads again), or -1; *regular is
// false when something other than a regular file is at path.
int OpenRegularFile(const char* path, bool* regular);

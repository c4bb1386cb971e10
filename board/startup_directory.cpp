/*
 * Defines the shared buffer for the start folder's path, zero-filled at first.
 */
#include "board/startup_directory.h"

char startupDirectory[kStartupDirectoryLength];

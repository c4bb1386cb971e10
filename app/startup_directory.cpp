/*
 * Holds the one shared startupDirectory buffer, all zeros until something fills it.
 */
#include "app/startup_directory.h"

char startupDirectory[kStartupDirectoryLength];

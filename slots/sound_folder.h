// Where the board keeps the sound files its slots name: the sound folder
// below the board folder (the current directory). A file chosen from
// anywhere else is copied in, so that the board comes back whole at the
// next start.
#pragma once

#include "slots/slot.h"

// Finds or makes the place of the file at chosenPath in the sound folder.
// A file inside the folder (or a folder below it) stays where it is; any
// other is copied in whole under its own name, or under a free name such
// as "hit (2).wav" when the folder already holds a different file of that
// name; a file already there with the same content is not copied again.
// Sets loadPath (what to load: below the sound folder) and listName (what
// the slot list keeps: the path inside the folder). When the copy cannot
// be made, loadPath is the chosen file itself for this run, listName its
// bare name, a line on standard error says so, and the result is false.
bool PlaceInSoundFolder(const char* chosenPath, char (&loadPath)[kPathLength],
                        char (&listName)[kPathLength]);

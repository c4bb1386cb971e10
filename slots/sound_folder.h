// Where the board keeps the sound files its slots name: the sound folder
// below the board folder (the current directory). A file chosen from
// anywhere else is copied in, so that the board comes back whole at the
// next start. The copy, and the comparison with a file of the same name
// already there, can take long (a file of hours, or gigabytes): they run on
// a work thread, never on the frame loop.
#pragma once

#include "slots/slot.h"

// What placing a chosen file came to.
enum class PlaceResult {
  kPlaced,       // in the sound folder: inside it already, the same content found, or copied
  kPreparing,    // the comparison and copy run; asked again later
  kCopyFailed,   // no copy could be made (a full disk, a read-only folder)
  kNameTooLong,  // no name in the sound folder fits
  kNotRegular,   // the chosen file is not a regular file
  kCancelled,    // stopped before it ended
};

// One placement of a chosen file running on a work thread.
struct SoundFolderJob;

// Starts finding or making the place of the file at chosenPath in the sound
// folder of boardFolder (a full path). A file inside the folder (or a folder
// below it) stays where it is; any other is copied in whole under its own
// name, or under a free name such as "hit (2).wav" when the folder already
// holds a different file of that name (or anything that is not a regular
// file); a file already there with the same content is not copied again.
// Nothing in the folder is ever replaced.
// kPlaced at once for a file inside the folder: loadPath (what to load,
// below the sound folder) and listName (the path inside it) set.
// kPreparing when a comparison or a copy must run: *job is set, to be asked
// with PollPlaceInSoundFolder; loadPath and listName are left alone.
// Otherwise as PollPlaceInSoundFolder's failures.
PlaceResult BeginPlaceInSoundFolder(const char* chosenPath, const char* boardFolder,
                                    SoundFolderJob** job, char (&loadPath)[kFullPathLength],
                                    char (&listName)[kPathLength]);
// kPreparing while the job runs. Once it has ended, *job is freed and set to
// null, and: kPlaced with loadPath and listName set; kCopyFailed,
// kNameTooLong or kNotRegular with loadPath the chosen file itself (for
// this run), listName its bare name and a line on standard error.
PlaceResult PollPlaceInSoundFolder(SoundFolderJob** job, char (&loadPath)[kFullPathLength],
                                   char (&listName)[kPathLength]);
// Waits at most milliseconds for the job to end by itself, without stopping
// it: true when it has ended (PollPlaceInSoundFolder then gives its result).
bool AwaitPlaceInSoundFolder(SoundFolderJob* job, int milliseconds);
// Stops the job, waiting at most milliseconds for it to end: true when it
// ended (anything it began in the folder taken away). False when it still
// runs: it then ends by itself at its next step and frees itself. *job is
// null after either.
bool CancelPlaceInSoundFolder(SoundFolderJob** job, int milliseconds);
// The chosen file the job places.
const char* ChosenPathOf(const SoundFolderJob* job);

// All of it at once, waiting for the copy: as the two above.
PlaceResult PlaceInSoundFolder(const char* chosenPath, char (&loadPath)[kFullPathLength],
                               char (&listName)[kPathLength]);

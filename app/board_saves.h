// Keeping the board as it changes: every change the user makes (a sound
// given to a slot, a level, the play mode, a setting) reaches config.txt,
// se_list.txt and zarbelle.txt within two seconds, written off the frame loop, as one save
// (save_journal.h). A save that fails is said on the board until one
// succeeds, and tried again; the changes stay in memory meanwhile.
#pragma once

struct SoundBoard;

// After the board files are read: what they hold now, as the board would
// write it, and which of them could not be read (kept as they are until
// the user's own change replaces them).
void NoteBoardFilesRead(const SoundBoard* board, bool settingsUnread, bool listUnread,
                        bool showUnread);
// Once a frame: hands a save over when the board changed (after a short
// quiet spell, at most a second or so after the first change), takes the
// result of the one before, and says on the board when it failed.
void RunBoardSaves(SoundBoard* board);
// Writes the board files now and waits for them (the exit's save): true when
// they were written. A file that could not be read at start and was not
// changed is left as it is.
bool SaveBoardFiles(SoundBoard* board);
// The exit: waits for a save under way, then SaveBoardFiles. False, with a
// line on standard error, when the board could not be saved.
bool FinishBoardSaves(SoundBoard* board);

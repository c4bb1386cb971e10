// One save of the board files as one step: before any board file is
// replaced, a journal naming every file of the save with its new text (and
// what the file held before) is written whole. A save cut short anywhere
// (a kill, a power cut) is then finished at the next start from the
// journal, so the board always reads back all of one save, the one before
// or the new one. The board files themselves keep their own format: an
// older program reads them and never sees the journal.
#pragma once

#include <string>

constexpr const char* kSaveJournalName = "zarbelle_save.journal";
constexpr int kMaxSavedFiles = 4;

struct SavedFile {
  const char* name;     // in the board folder
  std::string text;     // its new content
  bool moveAsideFirst;  // the file there is kept beside it first (AsideNameOf)
};

struct SaveResult {
  bool written;     // every file replaced
  int failedError;  // errno of the call that failed, 0 when unknown
  const char* failedName;
};

// Writes the journal, then each file whole in order (retried once), then
// removes the journal, all in folder (the board folder, named in full: the
// file dialog may move the current directory meanwhile). Safe to run off
// the frame loop: it touches only the files and what it is given.
SaveResult WriteBoardSave(const std::string& folder, SavedFile* files, int count);

// Before the board files are read: a journal left by a save cut short is
// finished (every file it names set to its new text) when each of those
// files still holds either its text from before that save or the new one;
// a journal that does not fit what the files hold (another program wrote
// them since) or is damaged is dropped. True when it finished a save.
bool FinishInterruptedSave();

// Where an unreadable board file at path is moved, beside it, when the
// board replaces it: "config.txt.unread", or "config.txt.unread.2" and so
// on when that is taken.
std::string AsideNameOf(const std::string& path);

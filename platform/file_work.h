// Slow file work kept off the frame loop: copies and comparisons of sound
// files run on threads of their own, which the board asks about each frame
// without waiting. Every open of a file that may not be a regular one (a
// FIFO, a device) is made without waiting and looked at before it is read.
#pragma once

#include <atomic>

// ---- work on a thread of its own (posix/, win32/) -------------------------

using WorkFunction = void (*)(void* data);

// Runs work(data) on a thread of its own: a handle, or -1 when no thread
// can be started (the caller may then run it itself).
int StartWork(WorkFunction work, void* data);
// 1 once work(data) has returned, with everything it wrote seen by the
// caller (the handle is then free); 0 while it runs; -1 for no such handle.
int WorkFinished(int handle);
// WorkFinished, waiting at most milliseconds for the work to end.
int WaitWork(int handle, int milliseconds);
// The caller will not ask again: the handle is freed once the work ends.
void ForgetWork(int handle);

// ---- the slow calls themselves (posix/, win32/) ---------------------------

enum class FileCompare {
  kSame,        // both regular files with the same bytes
  kDifferent,   // both regular files, different content
  kNotRegular,  // either is not a regular file (a FIFO, a folder, a device)
  kUnreadable,  // either cannot be opened or read
  kCancelled,   // *cancel became true before the end
};

// Compares two files byte for byte, sizes first. Reads a block at a time,
// stopping between blocks once *cancel is true (cancel may be null).
FileCompare CompareFileContent(const char* a, const char* b, const std::atomic<bool>* cancel);

enum class FileCopy {
  kCopied,      // newPath holds the whole file, flushed
  kExists,      // something was at newPath already: left as it was
  kNotRegular,  // existingPath is not a regular file
  kFailed,      // cannot be read, or written (a full disk, a read-only folder)
  kCancelled,   // *cancel became true before the end
};

// Copies existingPath to newPath as CopyFileA does with failIfExists (never
// replacing, nothing left behind unless whole), stopping between blocks once
// *cancel is true (cancel may be null).
FileCopy CopyNewFile(const char* existingPath, const char* newPath,
                     const std::atomic<bool>* cancel);

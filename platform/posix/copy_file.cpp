// Copying a file whole, making a folder, and full paths, over POSIX.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/file_work.h"
#include "platform/platform.h"
#include "platform/posix/open_regular.h"
#include "platform/posix/sync_folder.h"

namespace {

bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// Copies block by block until the end; false on a failure, or once *cancel
// is true (then *cancelled is set).
bool CopyContent(int from, int to, const std::atomic<bool>* cancel, bool* cancelled) {
  constexpr std::size_t kBlock = 1 << 16;
  std::unique_ptr<char[]> block(new char[kBlock]);
  for (;;) {
    // Asked once per block, so a cancel takes effect after at most 64 KiB more.
    if (Cancelled(cancel)) {
      *cancelled = true;
      return false;
    }
    const ssize_t got = read(from, block.get(), kBlock);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may take less than asked: if 40000 of 65536 bytes go out, the next round starts at
    // 40000 and asks for 25536.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(to, block.get() + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += put;
    }
  }
}

// A name beside target, unused, that is not a board file or a sound name
// the board would list.
int OpenFresh(const std::string& target, std::string* fresh) {
  // Shared by all threads; together with the process id it keeps names apart between threads and
  // between processes.
  static std::atomic<unsigned> made{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    *fresh = target + ".part" + std::to_string(getpid()) + "-" + std::to_string(made++);
    const int fd = open(fresh->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Only a taken name is worth another number; other errors, such as a missing folder, go back
    // at once as -1.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The content goes into a fresh file beside the target, which gets the target's name only once it
// is complete. A failed or cancelled copy therefore leaves whatever stood under that name
// untouched.
FileCopy CopyWhole(const char* existingPath, const char* newPath, bool replace,
                   const std::atomic<bool>* cancel) {
  if (existingPath == nullptr || newPath == nullptr) return FileCopy::kFailed;
  bool regular = true;
  const int from = OpenRegularFile(existingPath, &regular);
  // The flag stays true when the path could not be opened at all, which tells a plain failure from
  // a folder or device.
  if (from < 0) return regular ? FileCopy::kFailed : FileCopy::kNotRegular;
  const std::string target = newPath;
  std::string fresh;
  // Being in the target's own folder keeps both names on one file system, which link() and
  // rename() need.
  const int to = OpenFresh(target, &fresh);
  if (to < 0) {
    close(from);
    return FileCopy::kFailed;
  }
  bool cancelled = false;
  // The bytes must reach the disk before the name does, or a crash could leave the target's name
  // on an incomplete file.
  const bool copied = CopyContent(from, to, cancel, &cancelled) && fsync(to) == 0;
  close(from);
  // close() stands first so that it runs after a failed copy too; its own error also stops the
  // placing.
  bool placed = close(to) == 0 && copied;
  bool existed = false;
  if (placed) {
    if (!replace) {
      // link() never replaces: another file that appeared meanwhile stays.
      placed = link(fresh.c_str(), target.c_str()) == 0;
      // Taken before unlink(), which may overwrite errno.
      existed = !placed && errno == EEXIST;
      unlink(fresh.c_str());
    } else {
      placed = rename(fresh.c_str(), target.c_str()) == 0;
    }
  }
  if (!placed) {
    // After a failed link() the fresh name is already gone, and this second unlink() merely fails.
    unlink(fresh.c_str());
    if (cancelled) return FileCopy::kCancelled;
    return existed ? FileCopy::kExists : FileCopy::kFailed;
  }
  SyncFolderOf(target);
  return FileCopy::kCopied;
}

}  // namespace

int OpenRegularFile(const char* path, bool* regular) {
  *regular = true;
  if (path == nullptr) return -1;
  // Without waiting: a FIFO would otherwise wait for a writer.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *regular = false;
    close(fd);
    return -1;
  }
  // Only the open needed O_NONBLOCK; callers get a descriptor with ordinary blocking reads.
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

FileCopy CopyNewFile(const char* existingPath, const char* newPath,
                     const std::atomic<bool>* cancel) {
  return CopyWhole(existingPath, newPath, false, cancel);
}

int CopyFileA(const char* existingPath, const char* newPath, int failIfExists) {
  // The flag is turned round: failIfExists 0 means replace. Every outcome but kCopied becomes 0.
  return CopyWhole(existingPath, newPath, failIfExists == 0, nullptr) == FileCopy::kCopied ? 1 : 0;
}

unsigned GetFullPathNameA(const char* path, unsigned bufferLength, char* buffer, char** filePart) {
  if (path == nullptr || buffer == nullptr || bufferLength == 0) return 0;
  // realpath() resolves links and fails for a path that does not exist, which gives 0 here.
  char* full = realpath(path, nullptr);
  if (full == nullptr) return 0;
  const size_t length = std::strlen(full);
  // The length leaves out the terminator: a path of 10 characters needs a bufferLength of 11.
  const bool fits = length < bufferLength;
  if (fits) {
    std::memcpy(buffer, full, length + 1);
    if (filePart != nullptr) {
      char* slash = std::strrchr(buffer, '/');
      *filePart = slash != nullptr ? slash + 1 : buffer;
    }
  }
  free(full);
  return fits ? static_cast<unsigned>(length) : 0;
}

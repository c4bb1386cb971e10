// Copying a file whole, making a folder, and full paths, over POSIX.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/posix/sync_folder.h"

namespace {

bool CopyContent(int from, int to) {
  char block[65536];
  for (;;) {
    const ssize_t got = read(from, block, sizeof block);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(to, block + done, static_cast<size_t>(got - done));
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
  for (int attempt = 0; attempt < 100; ++attempt) {
    *fresh = target + ".part" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    const int fd = open(fresh->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

int CopyFileA(const char* existingPath, const char* newPath, int failIfExists) {
  if (existingPath == nullptr || newPath == nullptr) return 0;
  const int from = open(existingPath, O_RDONLY | O_CLOEXEC);
  if (from < 0) return 0;
  struct stat info;
  if (fstat(from, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(from);
    return 0;
  }
  const std::string target = newPath;
  std::string fresh;
  const int to = OpenFresh(target, &fresh);
  if (to < 0) {
    close(from);
    return 0;
  }
  const bool copied = CopyContent(from, to) && fsync(to) == 0;
  close(from);
  bool placed = close(to) == 0 && copied;
  if (placed) {
    if (failIfExists != 0) {
      // link() never replaces: another file that appeared meanwhile stays.
      placed = link(fresh.c_str(), target.c_str()) == 0;
      unlink(fresh.c_str());
    } else {
      placed = rename(fresh.c_str(), target.c_str()) == 0;
    }
  }
  if (!placed) {
    unlink(fresh.c_str());
    return 0;
  }
  SyncFolderOf(target);
  return 1;
}

unsigned GetFullPathNameA(const char* path, unsigned bufferLength, char* buffer, char** filePart) {
  if (path == nullptr || buffer == nullptr || bufferLength == 0) return 0;
  char* full = realpath(path, nullptr);
  if (full == nullptr) return 0;
  const size_t length = std::strlen(full);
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

/*
 * Replaces a file in one step: the data goes to a sibling with .new appended, is flushed, then
 * renamed over the target, so a reader finds the old content or the new, never a part.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/posix/sync_folder.h"

namespace {

bool WriteAll(int fd, const char* data, unsigned size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<unsigned>(written);
  }
  return true;
}

}  // namespace

int SaveFileWhole(const char* path, const char* data, unsigned size) {
  const std::string target = path;
  const std::string fresh = target + ".new";
  const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  // Flushed before the rename, or a crash could leave the target's name on missing data.
  const bool written = WriteAll(fd, data, size) && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  if (!written || !closed || rename(fresh.c_str(), target.c_str()) != 0) {
    unlink(fresh.c_str());
    return -1;
  }
  SyncFolderOf(target);
  return 0;
}

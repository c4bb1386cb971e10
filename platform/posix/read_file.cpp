// A board file read without ever waiting on something that is not a file:
// opened non-blocking, checked to be a regular file, then read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

int ReadFileByParts(const char* path, int (*take)(const char* part, unsigned size, void* context),
                    void* context) {
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? kReadMissing : kReadRefused;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return kReadRefused;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  char block[4096];
  int result = 0;
  for (;;) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result = kReadRefused;
      break;
    }
    if (got == 0 || take(block, static_cast<unsigned>(got), context) == 0) break;
  }
  close(fd);
  return result;
}

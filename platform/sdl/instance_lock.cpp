/*
 * Keeps one copy per user by holding an exclusive flock on a per-user file for as long as its
 * descriptor stays open. The descriptor doubles as the record that this process has the lock.
 */
#include "platform/sdl/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

int lockFd = -1;

std::string LockPath(const char* name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/" + name + ".lock";
  return "/tmp/" + std::string(name) + "-" + std::to_string(getuid()) + ".lock";
}

}  // namespace

bool TakeInstanceLock(const char* name) {
  if (lockFd >= 0) return true;
  std::string path = LockPath(name);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    // A runtime folder that is gone or unwritable: the shared temporary
    // folder still keeps one copy per user.
    path = "/tmp/" + std::string(name) + "-" + std::to_string(getuid()) + ".lock";
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  }
  if (fd < 0) return false;
  // LOCK_NB makes a second copy fail at once instead of waiting for the first to end.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  lockFd = fd;
  return true;
}

bool HoldsInstanceLock() {
  return lockFd >= 0;
}

// The file itself stays on disk; only the lock on it counts, so a leftover file blocks nobody.
void ReleaseInstanceLock() {
  if (lockFd < 0) return;
  flock(lockFd, LOCK_UN);
  close(lockFd);
  lockFd = -1;
}

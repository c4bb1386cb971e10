#include "platform/desktop/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

int lockFd = -1;
std::string lastPath;        // the lock file last taken or tried
bool heldElsewhere = false;  // the last try found another process holding it

std::string LockPath(const char* name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/" + name + ".lock";
  return "/tmp/" + std::string(name) + "-" + std::to_string(getuid()) + ".lock";
}

}  // namespace

bool TakeInstanceLock(const char* name) {
  if (lockFd >= 0) return true;
  heldElsewhere = false;
  std::string path = LockPath(name);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    // A runtime folder that is gone or unwritable: the shared temporary
    // folder still keeps one copy per user.
    path = "/tmp/" + std::string(name) + "-" + std::to_string(getuid()) + ".lock";
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  }
  if (fd < 0) return false;
  lastPath = path;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    heldElsewhere = errno == EWOULDBLOCK;
    close(fd);
    return false;
  }
  lockFd = fd;
  return true;
}

bool InstanceLockHeldElsewhere() {
  return lockFd < 0 && heldElsewhere;
}

std::string InstanceLockPath() {
  return lastPath;
}

bool HoldsInstanceLock() {
  return lockFd >= 0;
}

void ReleaseInstanceLock() {
  if (lockFd < 0) return;
  flock(lockFd, LOCK_UN);
  close(lockFd);
  lockFd = -1;
}

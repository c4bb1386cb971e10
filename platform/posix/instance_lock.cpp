#include "platform/desktop/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int lockFd = -1;
std::string lastPath;        // the lock file last taken or tried
bool heldElsewhere = false;  // the last try found another process holding it
bool unguarded = false;      // no place of the user's own for a lock: none taken

// A folder only this user can make things in: a real folder (not a link),
// the user's own, that no one else may write to.
bool OwnPrivateFolder(const std::string& path) {
  struct stat seen;
  if (lstat(path.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode)) return false;
  return seen.st_uid == getuid() && (seen.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder the lock and the socket live in: the user's runtime folder,
// else a folder of the user's own in /tmp, made private when missing. Empty
// when neither is the user's alone: anything in a folder another user can
// write to may be theirs.
std::string LockFolder(bool make = true) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/' && OwnPrivateFolder(runtime)) return runtime;
  const std::string shared = "/tmp/zarbelle-" + std::to_string(getuid());
  if (!make) return OwnPrivateFolder(shared) ? shared : std::string();
  if (mkdir(shared.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  if (!OwnPrivateFolder(shared)) return std::string();
  struct stat seen;
  // Made by this user earlier with a looser mode: made private again.
  if (lstat(shared.c_str(), &seen) == 0 && (seen.st_mode & 077) != 0 &&
      chmod(shared.c_str(), 0700) != 0) {
    return std::string();
  }
  return shared;
}

}  // namespace

bool TakeInstanceLock(const char* name) {
  if (lockFd >= 0 || unguarded) return true;
  heldElsewhere = false;
  const std::string folder = LockFolder();
  const std::string path = folder.empty() ? std::string() : folder + "/" + name + ".lock";
  const int fd =
      path.empty() ? -1 : open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    // Nowhere to keep a lock that is this user's alone: the board runs,
    // without the guard against a second copy, and says so.
    std::fprintf(stderr,
                 "zarbelle: no private folder for the one-copy lock (XDG_RUNTIME_DIR unset or "
                 "not the user's own, and /tmp/zarbelle-%u unusable or another user's); "
                 "running without it\n",
                 static_cast<unsigned>(getuid()));
    lastPath.clear();
    unguarded = true;
    return true;
  }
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

std::string ExpectedInstanceLockPath(const char* name) {
  const std::string folder = LockFolder(false);
  return folder.empty() ? std::string() : folder + "/" + name + ".lock";
}

bool HoldsInstanceLock() {
  return lockFd >= 0;
}

void ReleaseInstanceLock() {
  unguarded = false;
  if (lockFd < 0) return;
  flock(lockFd, LOCK_UN);
  close(lockFd);
  lockFd = -1;
}

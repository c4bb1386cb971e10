#include "platform/desktop/instance_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/desktop/instance_lock.h"

namespace {

constexpr char kShowRequest[] = "show\n";
constexpr char kShowWord[] = "show";
// A second copy sends at once and closes; one that keeps a connection
// open without a word is dropped after this long.
constexpr long kPendingMilliseconds = 2000;
constexpr int kPendingLimit = 4;

struct PendingCall {
  int fd = -1;
  long since = 0;  // milliseconds, monotonic
};

struct InstanceSocket {
  int fd = -1;
  std::string path;
  PendingCall pending[kPendingLimit];
};

InstanceSocket door;

long NowMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// zarbelle.sock beside the lock file last taken or tried; empty when there
// is none or the path does not fit a socket address.
std::string SocketPath() {
  std::string path = InstanceLockPath();
  const std::string lockEnd = ".lock";
  if (path.size() <= lockEnd.size() ||
      path.compare(path.size() - lockEnd.size(), lockEnd.size(), lockEnd) != 0) {
    return std::string();
  }
  path.replace(path.size() - lockEnd.size(), lockEnd.size(), ".sock");
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) return std::string();
  return path;
}

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// A socket of this user's at the path: one left by an earlier run that
// ended without removing it.
bool OwnSocketAt(const std::string& path) {
  struct stat seen;
  return lstat(path.c_str(), &seen) == 0 && S_ISSOCK(seen.st_mode) && seen.st_uid == getuid();
}

bool NothingAt(const std::string& path) {
  struct stat seen;
  return lstat(path.c_str(), &seen) != 0 && errno == ENOENT;
}

void ClosePending(PendingCall* call) {
  if (call->fd >= 0) close(call->fd);
  call->fd = -1;
}

// Takes every waiting connection into a free place; with none free, the
// connection is closed unread.
void AcceptWaiting() {
  for (;;) {
    const int fd = accept4(door.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    PendingCall* place = nullptr;
    for (PendingCall& call : door.pending) {
      if (call.fd < 0) place = &call;
    }
    if (place == nullptr) {
      close(fd);
      continue;
    }
    place->fd = fd;
    place->since = NowMilliseconds();
  }
}

// True when the call asked for the window; the call is closed once it has
// said something, ended or waited too long.
bool ReadCall(PendingCall* call, long now) {
  char message[16];
  const ssize_t got = recv(call->fd, message, sizeof message, MSG_DONTWAIT);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
    if (now - call->since > kPendingMilliseconds) ClosePending(call);
    return false;
  }
  ClosePending(call);
  const std::size_t wordLength = sizeof kShowWord - 1;
  return got >= static_cast<ssize_t>(wordLength) &&
         std::memcmp(message, kShowWord, wordLength) == 0;
}

}  // namespace

bool OpenInstanceSocket() {
  if (door.fd >= 0) return true;
  if (!HoldsInstanceLock()) return false;
  const std::string path = SocketPath();
  if (path.empty()) return false;
  // Only the lock's holder gets here, so no running copy is listening on a
  // socket found at the path.
  if (OwnSocketAt(path)) unlink(path.c_str());
  if (!NothingAt(path)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const sockaddr_un address = AddressOf(path);
  const mode_t before = umask(0077);
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  umask(before);
  if (bound != 0 || chmod(path.c_str(), 0600) != 0 || listen(fd, kPendingLimit) != 0) {
    if (bound == 0) unlink(path.c_str());
    close(fd);
    return false;
  }
  door.fd = fd;
  door.path = path;
  return true;
}

bool InstanceSocketAskedToShow() {
  if (door.fd < 0) return false;
  AcceptWaiting();
  bool asked = false;
  const long now = NowMilliseconds();
  for (PendingCall& call : door.pending) {
    if (call.fd >= 0 && ReadCall(&call, now)) asked = true;
  }
  return asked;
}

void CloseInstanceSocket() {
  for (PendingCall& call : door.pending) ClosePending(&call);
  if (door.fd < 0) return;
  close(door.fd);
  unlink(door.path.c_str());
  door = InstanceSocket{};
}

bool AskRunningCopyToShow() {
  bool delivered = false;
  const std::string path = SocketPath();
  if (!path.empty() && OwnSocketAt(path)) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
      const sockaddr_un address = AddressOf(path);
      const std::size_t length = sizeof kShowRequest - 1;
      delivered = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                  send(fd, kShowRequest, length, MSG_NOSIGNAL | MSG_DONTWAIT) ==
                      static_cast<ssize_t>(length);
      close(fd);
    }
  }
  std::fprintf(stderr, delivered ? "Zarbelle is already open: its window is shown.\n"
                                 : "Zarbelle is already open.\n");
  return delivered;
}

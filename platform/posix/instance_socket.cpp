#include "platform/desktop/instance_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/common/line_split.h"
#include "platform/desktop/instance_lock.h"
#include "platform/platform.h"

namespace {

constexpr char kShowRequest[] = "show\n";
constexpr char kShowWord[] = "show";
constexpr char kTakenAnswer[] = "taken\n";
constexpr char kBusyAnswer[] = "busy\n";
// A caller sends at once; one that keeps a connection open without a word
// is dropped after this long.
constexpr long kPendingMilliseconds = 2000;
constexpr int kPendingLimit = 8;
// A line longer than this is no command: its caller is dropped.
constexpr int kCallBytes = 128;
// Read from one caller in one frame at most; the rest waits.
constexpr int kBytesPerFrame = 4096;
constexpr int kQueuedLines = 64;
constexpr int kLineLength = kCallBytes;
// How long a sender waits for the running copy to take its line.
constexpr int kAnswerMilliseconds = 5000;

struct PendingCall {
  int fd = -1;
  long since = 0;  // milliseconds, monotonic
  char text[kCallBytes];
  int used = 0;
};

struct InstanceSocket {
  int fd = -1;
  std::string path;
  PendingCall pending[kPendingLimit];
  char lines[kQueuedLines][kLineLength];
  int firstLine = 0;
  int lineCount = 0;
  int refusals = 0;
};

InstanceSocket door;

long NowMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string SocketPathOf(std::string path) {
  const std::string lockEnd = ".lock";
  if (path.size() <= lockEnd.size() ||
      path.compare(path.size() - lockEnd.size(), lockEnd.size(), lockEnd) != 0) {
    return std::string();
  }
  path.replace(path.size() - lockEnd.size(), lockEnd.size(), ".sock");
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) return std::string();
  return path;
}

// zarbelle.sock beside the lock file last taken or tried; empty when there
// is none or the path does not fit a socket address.
std::string SocketPath() {
  return SocketPathOf(InstanceLockPath());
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
  call->used = 0;
}

void DropPending(PendingCall* call) {
  ClosePending(call);
  ++door.refusals;
}

// The caller's process runs as this user: the socket's mode keeps others
// out already, and this holds where the folder is reachable anyway.
bool SameUser(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
         peer.uid == getuid();
}

// Takes every waiting connection of this user's into a free place; with
// none free, the caller that has waited longest is let go for it, so that
// callers who say nothing cannot keep a command out. Another user's
// connection is closed unread.
void AcceptWaiting() {
  for (;;) {
    const int fd = accept4(door.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (!SameUser(fd)) {
      close(fd);
      ++door.refusals;
      continue;
    }
    PendingCall* place = nullptr;
    for (PendingCall& call : door.pending) {
      if (call.fd < 0) place = &call;
    }
    if (place == nullptr) {
      place = &door.pending[0];
      for (PendingCall& call : door.pending) {
        if (call.since < place->since) place = &call;
      }
      DropPending(place);
    }
    place->fd = fd;
    place->since = NowMilliseconds();
    place->used = 0;
  }
}

bool Answer(const PendingCall& call, const char* answer, std::size_t length) {
  return send(call.fd, answer, length, MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(length);
}

// A whole line from the caller: the request to show, or a command queued
// and answered. A command whose caller is gone before the answer is not
// queued: that caller has already said it was not taken.
bool TakeLine(PendingCall* call, const char* line) {
  if (std::strcmp(line, kShowWord) == 0) return true;
  if (line[0] == '\0') return false;
  if (door.lineCount == kQueuedLines) {
    Answer(*call, kBusyAnswer, sizeof kBusyAnswer - 1);
    return false;
  }
  if (!Answer(*call, kTakenAnswer, sizeof kTakenAnswer - 1)) return false;
  const int slot = (door.firstLine + door.lineCount) % kQueuedLines;
  std::memcpy(door.lines[slot], line, std::strlen(line) + 1);
  ++door.lineCount;
  return false;
}

bool TakeCallLine(void* call, const char* line) {
  return TakeLine(static_cast<PendingCall*>(call), line);
}

// True when the call asked for the window. Reads what the caller sent,
// never waiting, line by line; the call is closed once it ended, sent a
// line too long, or waited too long.
bool ReadCall(PendingCall* call, long now) {
  bool asked = false;
  int read = 0;
  while (call->fd >= 0 && read < kBytesPerFrame) {
    const ssize_t got = recv(call->fd, call->text + call->used,
                             static_cast<std::size_t>(kCallBytes - call->used), MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (now - call->since > kPendingMilliseconds) DropPending(call);
      break;
    }
    if (got <= 0) {
      // The caller ended; a show request without its line break still counts.
      call->text[call->used] = '\0';
      const std::size_t wordLength = sizeof kShowWord - 1;
      if (static_cast<std::size_t>(call->used) >= wordLength &&
          std::memcmp(call->text, kShowWord, wordLength) == 0 &&
          std::memchr(call->text, '\n', static_cast<std::size_t>(call->used)) == nullptr) {
        asked = true;
      }
      ClosePending(call);
      break;
    }
    read += static_cast<int>(got);
    call->used += static_cast<int>(got);
    // Each whole line in turn; what follows the last one waits for more.
    if (SplitLines(call->text, &call->used, TakeCallLine, call)) asked = true;
    if (call->used == kCallBytes) DropPending(call);  // no line break in reach: no command
  }
  return asked;
}

// The socket of the copy that runs for this user, for a program that takes
// no lock; empty when there is none to name.
std::string RunningCopySocket() {
  const std::string path = SocketPathOf(ExpectedInstanceLockPath(kInstanceLockName));
  return !path.empty() && OwnSocketAt(path) ? path : std::string();
}

// Connected to the running copy's socket, or -1.
int ConnectTo(const std::string& path, int flags) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
  if (fd < 0) return -1;
  const sockaddr_un address = AddressOf(path);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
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

int TakeInstanceCommand(char* line, int length) {
  if (door.lineCount == 0 || length <= 0) return -1;
  const char* next = door.lines[door.firstLine];
  door.firstLine = (door.firstLine + 1) % kQueuedLines;
  --door.lineCount;
  std::size_t kept = std::strlen(next);
  if (kept >= static_cast<std::size_t>(length)) kept = static_cast<std::size_t>(length - 1);
  std::memcpy(line, next, kept);
  line[kept] = '\0';
  return static_cast<int>(kept);
}

int InstanceSocketRefusals() {
  return door.refusals;
}

void CloseInstanceSocket() {
  for (PendingCall& call : door.pending) ClosePending(&call);
  if (door.fd < 0) return;
  close(door.fd);
  unlink(door.path.c_str());
  door.fd = -1;
  door.path.clear();
  door.firstLine = 0;
  door.lineCount = 0;
  door.refusals = 0;
}

bool AskRunningCopyToShow() {
  bool delivered = false;
  const std::string path = SocketPath();
  if (!path.empty() && OwnSocketAt(path)) {
    const int fd = ConnectTo(path, SOCK_NONBLOCK);
    if (fd >= 0) {
      const std::size_t length = sizeof kShowRequest - 1;
      delivered = send(fd, kShowRequest, length, MSG_NOSIGNAL | MSG_DONTWAIT) ==
                  static_cast<ssize_t>(length);
      close(fd);
    }
  }
  std::fprintf(stderr, delivered ? "Zarbelle is already open: its window is shown.\n"
                                 : "Zarbelle is already open.\n");
  return delivered;
}

int SendToRunningCopy(const char* line) {
  const std::string path = RunningCopySocket();
  if (path.empty()) return kRemoteNoBoard;
  const int fd = ConnectTo(path, 0);
  if (fd < 0) return errno == ENOENT || errno == ECONNREFUSED ? kRemoteNoBoard : kRemoteNoAnswer;
  std::string message = line;
  message += '\n';
  int outcome = kRemoteNoAnswer;
  if (message.size() <= static_cast<std::size_t>(kCallBytes) &&
      send(fd, message.data(), message.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(message.size())) {
    // The answer comes with the running copy's next frame.
    char answer[16];
    std::size_t got = 0;
    const long until = NowMilliseconds() + kAnswerMilliseconds;
    while (got < sizeof answer - 1) {
      const long left = until - NowMilliseconds();
      pollfd wait{fd, POLLIN, 0};
      if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0) break;
      const ssize_t part = recv(fd, answer + got, sizeof answer - 1 - got, 0);
      if (part <= 0) break;
      got += static_cast<std::size_t>(part);
      if (std::memchr(answer, '\n', got) != nullptr) break;
    }
    answer[got] = '\0';
    if (std::strcmp(answer, kTakenAnswer) == 0) outcome = kRemoteTaken;
  }
  close(fd);
  return outcome;
}

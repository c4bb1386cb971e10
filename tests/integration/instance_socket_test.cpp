// The running copy's socket beside the one-copy lock: a second copy asks
// through it for the window, and the running copy reads that without ever
// waiting.
#include "platform/desktop/instance_socket.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kit_fixture.h"
#include "platform/desktop/instance_lock.h"
#include "platform/platform.h"

namespace {

// A runtime folder of the test's own, the lock taken in it as the running
// copy takes it.
class InstanceSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    savedRuntime_ = before != nullptr ? before : "";
    char runtime[] = "/tmp/zarbelle-socket-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    runtime_ = runtime;
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    lockPath_ = runtime_ + "/zarbelle.lock";
    socketPath_ = runtime_ + "/zarbelle.sock";
  }
  void TearDown() override {
    CloseInstanceSocket();
    ReleaseInstanceLock();
    std::remove(socketPath_.c_str());
    std::remove(lockPath_.c_str());
    rmdir(runtime_.c_str());
    setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
  }

  // Connects to the socket as another program would; -1 when refused.
  int Connect() const {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath_.c_str());
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  // As a second copy does: the lock refused (held by another open of the
  // file), then the request.
  bool AskAsSecondCopy(std::string* said) {
    const int other = open(lockPath_.c_str(), O_RDWR);
    EXPECT_GE(other, 0);
    const bool refused = flock(other, LOCK_EX | LOCK_NB) != 0;
    close(other);
    EXPECT_TRUE(refused) << "the lock is held";
    testing::internal::CaptureStderr();
    const bool delivered = AskRunningCopyToShow();
    *said = testing::internal::GetCapturedStderr();
    return delivered;
  }

  std::string savedRuntime_;
  std::string runtime_;
  std::string lockPath_;
  std::string socketPath_;
};

TEST_F(InstanceSocketTest, SecondCopyAsksAndTheRunningCopyHearsItOnce) {
  ASSERT_TRUE(TakeInstanceLock(kInstanceLockName));
  ASSERT_TRUE(OpenInstanceSocket());
  struct stat seen;
  ASSERT_EQ(lstat(socketPath_.c_str(), &seen), 0);
  EXPECT_TRUE(S_ISSOCK(seen.st_mode));
  EXPECT_EQ(seen.st_mode & 0777, 0600u) << "for this user alone";

  EXPECT_FALSE(InstanceSocketAskedToShow()) << "nobody asked";
  std::string said;
  EXPECT_TRUE(AskAsSecondCopy(&said));
  EXPECT_EQ(said, "Zarbelle is already open: its window is shown.\n");
  EXPECT_TRUE(InstanceSocketAskedToShow());
  EXPECT_FALSE(InstanceSocketAskedToShow()) << "heard once";

  CloseInstanceSocket();
  EXPECT_NE(lstat(socketPath_.c_str(), &seen), 0) << "removed at the end";
}

TEST_F(InstanceSocketTest, WithoutARunningSocketTheSecondCopyStillSaysSo) {
  ASSERT_TRUE(TakeInstanceLock(kInstanceLockName));
  std::string said;
  EXPECT_FALSE(AskAsSecondCopy(&said));
  EXPECT_EQ(said, "Zarbelle is already open.\n");
}

// Reading never waits: a caller that connects and says nothing, or says
// something else, neither blocks the frame nor counts as a request.
TEST_F(InstanceSocketTest, SilentAndStrangeCallersNeitherBlockNorCount) {
  ASSERT_TRUE(TakeInstanceLock(kInstanceLockName));
  ASSERT_TRUE(OpenInstanceSocket());
  const int silent = Connect();
  ASSERT_GE(silent, 0);
  const int strange = Connect();
  ASSERT_GE(strange, 0);
  ASSERT_EQ(send(strange, "hello\n", 6, 0), 6);
  // A read that waited would take its wait every time; a busy machine only
  // now and then holds the test up. So one quick pair of reads in twenty
  // shows that they do not wait.
  auto quickest = std::chrono::steady_clock::duration::max();
  for (int attempt = 0; attempt < 20; ++attempt) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(InstanceSocketAskedToShow());
    EXPECT_FALSE(InstanceSocketAskedToShow());
    quickest = std::min(quickest, std::chrono::steady_clock::now() - start);
    if (quickest < std::chrono::milliseconds(500)) break;
  }
  EXPECT_LT(quickest, std::chrono::milliseconds(500)) << "the reads did not wait";
  // The silent caller still holds a place; a real request still gets in.
  const int asking = Connect();
  ASSERT_GE(asking, 0);
  ASSERT_EQ(send(asking, "show\n", 5, 0), 5);
  close(asking);
  EXPECT_TRUE(InstanceSocketAskedToShow());
  close(silent);
  close(strange);
}

// A socket left by a run that ended without removing it is replaced; what
// is not a socket is left alone, and the board runs without one.
TEST_F(InstanceSocketTest, StaleSocketIsReplacedAndOtherFilesAreKept) {
  const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socketPath_.c_str());
  ASSERT_EQ(bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(stale);  // bound, never listening: nobody answers on it
  EXPECT_LT(Connect(), 0);

  ASSERT_TRUE(TakeInstanceLock(kInstanceLockName));
  ASSERT_TRUE(OpenInstanceSocket());
  std::string said;
  EXPECT_TRUE(AskAsSecondCopy(&said));
  EXPECT_TRUE(InstanceSocketAskedToShow());
  CloseInstanceSocket();

  std::ofstream(socketPath_) << "not a socket";
  EXPECT_FALSE(OpenInstanceSocket());
  std::ifstream kept(socketPath_);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "not a socket");
}

TEST_F(InstanceSocketTest, OnlyTheLockHolderOpensIt) {
  EXPECT_FALSE(OpenInstanceSocket());
  struct stat seen;
  EXPECT_NE(lstat(socketPath_.c_str(), &seen), 0);
}

// A remote command from a program of the same user's: sent while the
// running copy reads its socket frame by frame, as the kit's pump does.
class RemoteSocketTest : public InstanceSocketTest {
 protected:
  void SetUp() override {
    InstanceSocketTest::SetUp();
    ASSERT_TRUE(TakeInstanceLock(kInstanceLockName));
    ASSERT_TRUE(OpenInstanceSocket());
  }
  // Reads the socket, as frames do, until done() holds (30 s at most).
  template <typename Done>
  void ReadUntil(Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < until) {
      InstanceSocketAskedToShow();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    InstanceSocketAskedToShow();
  }
  // Sends the line as zarbelle --play does, the socket read meanwhile.
  int Send(const char* line) {
    std::atomic<bool> done{false};
    int outcome = 99;
    std::thread sender([&] {
      outcome = SendToRunningCopy(line);
      done = true;
    });
    ReadUntil([&] { return done.load(); });
    sender.join();
    return outcome;
  }
  std::vector<std::string> Queued() {
    std::vector<std::string> lines;
    char line[256];
    while (TakeInstanceCommand(line, sizeof line) >= 0) lines.emplace_back(line);
    return lines;
  }
};

TEST_F(RemoteSocketTest, CommandsAreTakenInOrderAndAnswered) {
  EXPECT_EQ(Send("play 7"), kRemoteTaken);
  EXPECT_EQ(Send("level 50.000"), kRemoteTaken);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"play 7", "level 50.000"}));
  EXPECT_TRUE(Queued().empty()) << "each taken once";
  // Several lines on one connection, split anywhere, with a request to show.
  const int fd = Connect();
  ASSERT_GE(fd, 0);
  ASSERT_EQ(send(fd, "stop 1\nsh", 9, 0), 9);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::vector<std::string> got;
  while (got.empty() && std::chrono::steady_clock::now() < until) {
    EXPECT_FALSE(InstanceSocketAskedToShow()) << "half a word is no request";
    got = Queued();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(send(fd, "ow\npage 2\n", 10, 0), 10);
  bool asked = false;
  for (int i = 0; i < 2000 && !asked; ++i) {
    asked = InstanceSocketAskedToShow();
    if (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(asked) << "the request to show among commands";
  close(fd);
  for (const std::string& line : Queued()) got.push_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"stop 1", "page 2"}));
}

TEST_F(RemoteSocketTest, WithoutARunningCopyNothingIsTakenAndNothingMade) {
  CloseInstanceSocket();
  ReleaseInstanceLock();
  EXPECT_EQ(SendToRunningCopy("play 1"), kRemoteNoBoard);
  // A socket left by a board that ended without removing it: nobody listens.
  const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socketPath_.c_str());
  ASSERT_EQ(bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(stale);
  EXPECT_EQ(SendToRunningCopy("play 1"), kRemoteNoBoard);
  std::remove(socketPath_.c_str());
  std::remove(lockPath_.c_str());
  EXPECT_EQ(SendToRunningCopy("play 1"), kRemoteNoBoard);
  struct stat seen;
  EXPECT_NE(lstat(lockPath_.c_str(), &seen), 0) << "the sender makes no lock";
}

// Garbage, a message of 10 MB without a line break and callers that say
// nothing: each dropped, and the board still takes the next command.
TEST_F(RemoteSocketTest, GarbageHugeMessagesAndSilentCallersAreDropped) {
  const int refusedBefore = InstanceSocketRefusals();
  // Binary garbage with line breaks: lines the board's parser will refuse,
  // queued as lines no longer than a command may be.
  const int garbage = Connect();
  ASSERT_GE(garbage, 0);
  std::string junk;
  for (int i = 0; i < 100; ++i) junk += static_cast<char>((i * 37) % 256);
  junk += "\n";
  ASSERT_EQ(send(garbage, junk.data(), junk.size(), 0), static_cast<ssize_t>(junk.size()));
  close(garbage);

  // 10 MB in one go from another thread: the board drops the caller once
  // no line break comes in reach, so the writer's send fails.
  std::atomic<bool> huge_done{false};
  std::atomic<bool> huge_refused{false};
  std::thread huge([&] {
    const int fd = Connect();
    if (fd >= 0) {
      const std::string big(10 * 1024 * 1024, 'p');
      std::size_t sent = 0;
      while (sent < big.size()) {
        const ssize_t part = send(fd, big.data() + sent, big.size() - sent, MSG_NOSIGNAL);
        if (part <= 0) {
          huge_refused = true;
          break;
        }
        sent += static_cast<std::size_t>(part);
      }
      close(fd);
    }
    huge_done = true;
  });
  ReadUntil([&] { return huge_done.load(); });
  huge.join();
  EXPECT_TRUE(huge_refused) << "the 10 MB caller was cut off";

  // Every place taken by callers that say nothing.
  std::vector<int> silent;
  for (int i = 0; i < 12; ++i) {
    silent.push_back(Connect());
    InstanceSocketAskedToShow();  // taken in, or refused with no place free
  }
  // The longest waiting is let go for a new caller: the command gets in.
  EXPECT_EQ(Send("toggle 3"), kRemoteTaken);
  for (int fd : silent) {
    if (fd >= 0) close(fd);
  }
  const std::vector<std::string> queued = Queued();
  ASSERT_FALSE(queued.empty());
  EXPECT_EQ(queued.back(), "toggle 3");
  EXPECT_LE(queued.size(), 2u) << "the garbage line at most, then the command";
  for (const std::string& line : queued) EXPECT_LT(line.size(), 128u);
  EXPECT_GE(InstanceSocketRefusals() - refusedBefore, 2) << "the huge caller and the silent ones";
}

// A caller running as another user is not heard, even where the socket's
// mode and folder would let it in.
TEST_F(RemoteSocketTest, AnotherUsersCallerIsRefused) {
  if (getuid() != 0) {
    GTEST_SKIP() << "needs root to run a caller as another user (setuid)";
  }
  constexpr uid_t kOther = 65534;  // nobody
  ASSERT_EQ(chmod(runtime_.c_str(), 0755), 0);
  ASSERT_EQ(chmod(socketPath_.c_str(), 0666), 0);
  const int refusedBefore = InstanceSocketRefusals();
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As another user: connect, send a command, report the answer.
    close(pipeEnds[0]);
    char said = 'x';
    if (setgroups(0, nullptr) == 0 && setresgid(kOther, kOther, kOther) == 0 &&
        setresuid(kOther, kOther, kOther) == 0) {
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strcpy(address.sun_path, socketPath_.c_str());
      if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        said = 'c';  // not even connected
      } else {
        send(fd, "play 1\n", 7, MSG_NOSIGNAL);
        char answer[16] = {};
        const ssize_t got = recv(fd, answer, sizeof answer - 1, 0);
        said = got > 0 && std::strncmp(answer, "taken", 5) == 0 ? 't' : 'r';
      }
    }
    (void)!write(pipeEnds[1], &said, 1);
    _exit(0);
  }
  close(pipeEnds[1]);
  std::atomic<bool> answered{false};
  char said = '?';
  std::thread reader([&] {
    (void)!read(pipeEnds[0], &said, 1);
    answered = true;
  });
  ReadUntil([&] { return answered.load(); });
  reader.join();
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_NE(said, 'x') << "the caller could not become another user";
  EXPECT_EQ(said, 'r') << "connected, and refused without an answer";
  EXPECT_TRUE(Queued().empty()) << "nothing of it is acted on";
  EXPECT_EQ(InstanceSocketRefusals() - refusedBefore, 1);
  // This user's own command still gets in.
  EXPECT_EQ(Send("play 2"), kRemoteTaken);
}

// The kit opens the socket with its window and closes it at its end.
using KitSocket = KitTest;

TEST_F(KitSocket, TheRunningKitAnswersOnTheSocket) {
  const std::string path = runtime_ + "/zarbelle.sock";
  struct stat seen;
  ASSERT_EQ(lstat(path.c_str(), &seen), 0);
  EXPECT_TRUE(S_ISSOCK(seen.st_mode));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(AskRunningCopyToShow());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(PumpMessages(), 0) << "a request is read in the pump and does not end it";
  EXPECT_FALSE(InstanceSocketAskedToShow()) << "the pump took it";
  EndKit();
  EXPECT_NE(lstat(path.c_str(), &seen), 0) << "gone with the kit";
}

}  // namespace

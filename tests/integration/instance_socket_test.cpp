// The running copy's socket beside the one-copy lock: a second copy asks
// through it for the window, and the running copy reads that without ever
// waiting.
#include "platform/desktop/instance_socket.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "kit_fixture.h"
#include "platform/desktop/instance_lock.h"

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

// Remote commands on Windows: the running copy's pipe, read once a frame
// without waiting, answering the sender; garbage, a message far too long
// and callers that say nothing are dropped.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/instance_lock.h"
#include "platform/desktop/instance_socket.h"
#include "platform/platform.h"
#include "platform/win32/instance_names.h"

namespace {

// The lock and the pipe as the running copy holds them.
class RemotePipe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TakeInstanceLock(kInstanceLockName));
    ASSERT_TRUE(OpenInstanceSocket());
  }
  void TearDown() override {
    CloseInstanceSocket();
    ReleaseInstanceLock();
  }
  // Reads the pipe, as frames do, until done() holds (60 s at most).
  template <typename Done>
  static void ReadUntil(Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < until) {
      InstanceSocketAskedToShow();
      Sleep(5);
    }
    InstanceSocketAskedToShow();
  }
  static int Send(const char* line) {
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
  static std::vector<std::string> Queued() {
    std::vector<std::string> lines;
    char line[256];
    while (TakeInstanceCommand(line, sizeof line) >= 0) lines.emplace_back(line);
    return lines;
  }
  // A caller of the pipe as any program of the user's could open it.
  static HANDLE OpenCaller() {
    return CreateFileW(InstanceCommandPipeName().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  }
};

TEST_F(RemotePipe, CommandsAreTakenInOrderAndAnswered) {
  EXPECT_EQ(Send("play 7"), kRemoteTaken);
  EXPECT_EQ(Send("page 2"), kRemoteTaken);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"play 7", "page 2"}));
  EXPECT_TRUE(Queued().empty()) << "each taken once";
}

TEST_F(RemotePipe, WithoutARunningCopyNothingIsTaken) {
  CloseInstanceSocket();
  ReleaseInstanceLock();
  EXPECT_EQ(SendToRunningCopy("play 1"), kRemoteNoBoard);
}

// Garbage, a message of 10 MB without a line break and callers that say
// nothing: each dropped, and the board still takes the next command.
TEST_F(RemotePipe, GarbageHugeMessagesAndSilentCallersAreDropped) {
  const int before = InstanceSocketRefusals();
  std::atomic<bool> hugeDone{false};
  std::atomic<bool> hugeCut{false};
  std::thread huge([&] {
    const HANDLE pipe = OpenCaller();
    if (pipe != INVALID_HANDLE_VALUE) {
      std::string junk;
      for (int i = 0; i < 100; ++i)
        junk += static_cast<char>((i * 37) % 256 == 10 ? 1 : (i * 37) % 256);
      junk += "\n";
      DWORD written = 0;
      WriteFile(pipe, junk.data(), static_cast<DWORD>(junk.size()), &written, nullptr);
      const std::string big(10 * 1024 * 1024, 'p');
      std::size_t sent = 0;
      while (sent < big.size()) {
        DWORD part = 0;
        if (WriteFile(pipe, big.data() + sent, static_cast<DWORD>(big.size() - sent), &part,
                      nullptr) == 0) {
          hugeCut = true;
          break;
        }
        sent += part;
      }
      CloseHandle(pipe);
    }
    hugeDone = true;
  });
  ReadUntil([&] { return hugeDone.load(); });
  huge.join();
  EXPECT_TRUE(hugeCut) << "the 10 MB caller was cut off";

  std::vector<HANDLE> silent;
  for (int i = 0; i < 8; ++i) {
    silent.push_back(OpenCaller());
    InstanceSocketAskedToShow();
  }
  // They are let go after two seconds; the command then gets in.
  EXPECT_EQ(Send("toggle 3"), kRemoteTaken);
  for (HANDLE pipe : silent) {
    if (pipe != INVALID_HANDLE_VALUE) CloseHandle(pipe);
  }
  const std::vector<std::string> queued = Queued();
  ASSERT_FALSE(queued.empty());
  EXPECT_EQ(queued.back(), "toggle 3");
  EXPECT_LE(queued.size(), 2u) << "the garbage line at most, then the command";
  EXPECT_GE(InstanceSocketRefusals() - before, 2);
}

}  // namespace

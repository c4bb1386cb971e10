// The fake's commands from other programs: lines queued by the test.
#include <cstring>

#include "fake/fake_platform.h"

// Hands out queued lines oldest first, each cut to length - 1 bytes plus a NUL and gone from the
// queue even when cut. Sent lines are recorded and answered with the result the test set.
int TakeRemoteLine(char* line, int length) {
  if (fake.remoteLines.empty() || length <= 0) return -1;
  const std::string next = fake.remoteLines.front();
  fake.remoteLines.pop_front();
  const std::size_t kept = next.size() < static_cast<std::size_t>(length)
                               ? next.size()
                               : static_cast<std::size_t>(length - 1);
  std::memcpy(line, next.data(), kept);
  line[kept] = '\0';
  return static_cast<int>(kept);
}

int SendRemoteLine(const char* line) {
  fake.sentLines.emplace_back(line);
  return fake.sendResult;
}

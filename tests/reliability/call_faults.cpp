// Defines write, fsync, close and rename in the test program itself, which
// takes them in place of the C library's for every caller in the program;
// each passes on to the next definition (the C library's, or a sanitizer's
// in front of it).
#include "call_faults.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>

namespace {

bool armed = false;
CallFaults plan;
std::vector<SavingCall> calls;
int failures = 0;
int seen[static_cast<int>(SavingCall::kCount)] = {};

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void Die() {
  raise(SIGKILL);
  _exit(137);  // not reached
}

// Counts the call and decides on it: true when it must fail instead (errno
// set). Kills the process at the planned step, before the call.
bool Intercept(SavingCall call, int* step) {
  *step = 0;
  if (!armed) return false;
  calls.push_back(call);
  *step = static_cast<int>(calls.size());
  const int nth = ++seen[static_cast<int>(call)];
  if (plan.killAtStep == *step && plan.killMoment == CallFaults::Moment::kBefore) Die();
  if (plan.failFrom > 0 && call == plan.failCall && nth >= plan.failFrom &&
      nth < plan.failFrom + plan.failCount) {
    ++failures;
    errno = plan.failError;
    return true;
  }
  return false;
}

void AfterCall(int step) {
  if (step != 0 && plan.killAtStep == step && plan.killMoment != CallFaults::Moment::kBefore) Die();
}

}  // namespace

const char* NameOf(SavingCall call) {
  switch (call) {
    case SavingCall::kWrite:
      return "write";
    case SavingCall::kFsync:
      return "fsync";
    case SavingCall::kClose:
      return "close";
    case SavingCall::kRename:
      return "rename";
    default:
      return "?";
  }
}

void ArmCallFaults(const CallFaults& faults) {
  plan = faults;
  calls.clear();
  failures = 0;
  for (int& count : seen) count = 0;
  armed = true;
}

void DisarmCallFaults() {
  armed = false;
}

const std::vector<SavingCall>& CountedCalls() {
  return calls;
}

int InjectedFailures() {
  return failures;
}

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
  static auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  int step = 0;
  if (Intercept(SavingCall::kWrite, &step)) {
    if (!plan.failShort || size < 2) return -1;
    const ssize_t written = next(fd, data, size / 2);
    AfterCall(step);
    return written;
  }
  if (step != 0 && plan.killAtStep == step && plan.killMoment == CallFaults::Moment::kHalfWritten) {
    next(fd, data, size / 2);
    Die();
  }
  const ssize_t written = next(fd, data, size);
  AfterCall(step);
  return written;
}

int fsync(int fd) {
  static auto next = Next<int (*)(int)>("fsync");
  int step = 0;
  if (Intercept(SavingCall::kFsync, &step)) return -1;
  const int result = next(fd);
  AfterCall(step);
  return result;
}

int close(int fd) {
  static auto next = Next<int (*)(int)>("close");
  int step = 0;
  if (Intercept(SavingCall::kClose, &step)) {
    next(fd);  // a failing close still releases the descriptor
    errno = plan.failError;
    return -1;
  }
  const int result = next(fd);
  AfterCall(step);
  return result;
}

int rename(const char* from, const char* to) {
  static auto next = Next<int (*)(const char*, const char*)>("rename");
  int step = 0;
  if (Intercept(SavingCall::kRename, &step)) return -1;
  const int result = next(from, to);
  AfterCall(step);
  return result;
}

}  // extern "C"

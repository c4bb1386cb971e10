// Faults put into this process's write, fsync, close and rename calls: a
// call that fails with an error, a write cut short, or the process killed
// just before, in the middle of, or just after a call. The calls are
// counted from ArmCallFaults on; unarmed, every call goes through as is.
#pragma once

#include <vector>

enum class SavingCall { kWrite, kFsync, kClose, kRename, kCount };

const char* NameOf(SavingCall call);

struct CallFaults {
  // Kill (SIGKILL) at this step, counting every call above from 1; 0 never.
  int killAtStep = 0;
  enum class Moment { kBefore, kHalfWritten, kAfter } killMoment = Moment::kBefore;

  // Fail calls of this kind, from the failFrom-th on (1-based; 0 never),
  // failCount of them, with errno failError. A write with failShort set
  // writes half of what it is given instead and reports that.
  SavingCall failCall = SavingCall::kWrite;
  int failFrom = 0;
  int failCount = 1;
  int failError = 0;
  bool failShort = false;
};

void ArmCallFaults(const CallFaults& faults);
void DisarmCallFaults();
// The calls counted since ArmCallFaults, in order, and failures injected.
const std::vector<SavingCall>& CountedCalls();
int InjectedFailures();

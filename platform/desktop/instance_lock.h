// One running copy per user: a lock in the user's runtime folder, released
// by the system when the process ends, however it ends.
#pragma once

#include <string>

// The lock's name: zarbelle.lock in the runtime folder.
inline constexpr const char* kInstanceLockName = "zarbelle";

// False when another copy holds the lock; true at once when this process
// holds it already.
bool TakeInstanceLock(const char* name);
bool HoldsInstanceLock();
// True when the last TakeInstanceLock failed because another process holds
// the lock (not because no lock file could be made).
bool InstanceLockHeldElsewhere();
// The lock file last taken or tried; empty before any try.
std::string InstanceLockPath();
// Where the running copy's lock is, for a program that only talks to it:
// nothing is taken or made. Empty when there is no such place.
std::string ExpectedInstanceLockPath(const char* name);
void ReleaseInstanceLock();

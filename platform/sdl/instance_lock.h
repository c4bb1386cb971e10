// One running copy per user: a lock in the user's runtime folder, released
// by the system when the process ends, however it ends.
#pragma once

// The lock's name: zarbelle.lock in the runtime folder.
inline constexpr const char* kInstanceLockName = "zarbelle";

// False when another copy holds the lock; true at once when this process
// holds it already.
bool TakeInstanceLock(const char* name);
bool HoldsInstanceLock();
void ReleaseInstanceLock();

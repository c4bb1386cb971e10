// One running copy per user: a lock in the user's runtime folder, released
// by the system when the process ends, however it ends.
#pragma once

// False when another copy holds the lock.
bool TakeInstanceLock(const char* name);
void ReleaseInstanceLock();

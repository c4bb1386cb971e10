// One running copy per user on Windows: a named mutex in the session's
// namespace, with the user's name in it, released by the system when the
// process ends, however it ends. A second copy asks the running one to show
// its window through a named event beside it (instance_socket.cpp).
#include "platform/desktop/instance_lock.h"

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/win32/instance_names.h"
#include "platform/win32/wide_text.h"

namespace {

HANDLE lock = nullptr;
bool heldElsewhere = false;
bool unguarded = false;  // the lock's name is another user's: none taken
std::string lockName;

std::wstring UserName() {
  wchar_t name[257];
  DWORD length = sizeof name / sizeof name[0];
  if (GetUserNameW(name, &length) == 0) return L"user";
  return name;
}

}  // namespace

std::wstring InstanceObjectName(const char* name, const wchar_t* kind) {
  // Backslashes are the namespace's separators and may not be in the name.
  std::wstring user = UserName();
  for (wchar_t& c : user) {
    if (c == L'\\') c = L'_';
  }
  return L"Local\\" + WideFromUtf8(name) + L"-" + kind + L"-" + user;
}

bool TakeInstanceLock(const char* name) {
  if (lock != nullptr || unguarded) return true;
  heldElsewhere = false;
  const std::wstring wide = InstanceObjectName(name, L"lock");
  lockName = Utf8FromWide(wide.c_str());
  HANDLE mutex = CreateMutexW(nullptr, TRUE, wide.c_str());
  if (mutex == nullptr && GetLastError() == ERROR_ACCESS_DENIED) {
    // The name is taken by an object this user may not open: another
    // user's (a program started as another user in this session). That is
    // no copy of this user's board: it runs, without the guard.
    std::fprintf(stderr,
                 "zarbelle: the one-copy lock's name belongs to another user; "
                 "running without it\n");
    unguarded = true;
    return true;
  }
  if (mutex == nullptr) return false;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // Another process made it first and holds it (the initial owner only
    // owns a mutex it created).
    CloseHandle(mutex);
    heldElsewhere = true;
    return false;
  }
  lock = mutex;
  return true;
}

bool HoldsInstanceLock() {
  return lock != nullptr;
}

bool InstanceLockHeldElsewhere() {
  return heldElsewhere;
}

std::string InstanceLockPath() {
  return lockName;
}

void ReleaseInstanceLock() {
  unguarded = false;
  if (lock == nullptr) return;
  ReleaseMutex(lock);
  CloseHandle(lock);
  lock = nullptr;
}

std::string ExpectedInstanceLockPath(const char* name) {
  return Utf8FromWide(InstanceObjectName(name, L"lock").c_str());
}

/*
 * Answers Windows-style folder calls through POSIX. The folder for application data comes from
 * XDG_DATA_HOME, or else is .local/share under the home folder; it is only named, not created.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

DWORD GetFileAttributesA(const char* path) {
  struct stat info;
  // stat() follows links, so a link to a folder counts as a folder.
  if (path == nullptr || stat(path, &info) != 0) return INVALID_FILE_ATTRIBUTES;
  return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
}

int CreateDirectoryA(const char* path, void* /*securityAttributes*/) {
  // Open to the owner alone. An existing folder or a missing parent gives 0.
  return path != nullptr && mkdir(path, 0700) == 0 ? 1 : 0;
}

namespace {

// An absolute path from the environment, or null when unset, empty or
// relative (such a value is to be ignored).
const char* AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? value : nullptr;
}

const char* HomeFolder() {
  if (const char* home = AbsoluteFromEnvironment("HOME")) return home;
  // Without a usable HOME, the user database is asked.
  const passwd* user = getpwuid(getuid());
  return user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/' ? user->pw_dir
                                                                              : nullptr;
}

int Fill(char* path, const char* first, const char* second) {
  const int length = std::snprintf(path, MAX_PATH, "%s%s", first, second);
  // snprintf() returns the full length without the terminator, so a length equal to MAX_PATH was
  // already cut; a shortened path would name another folder.
  if (length < 0 || static_cast<unsigned>(length) >= MAX_PATH) {
    path[0] = '\0';
    return -1;
  }
  return 0;
}

}  // namespace

int SHGetFolderPathA(void* /*owner*/, int folder, void* /*token*/, DWORD /*flags*/, char* path) {
  if (path == nullptr) return -1;
  path[0] = '\0';
  if (folder != CSIDL_LOCAL_APPDATA) return -1;
  if (const char* data = AbsoluteFromEnvironment("XDG_DATA_HOME")) return Fill(path, data, "");
  if (const char* home = HomeFolder()) return Fill(path, home, "/.local/share");
  return -1;
}

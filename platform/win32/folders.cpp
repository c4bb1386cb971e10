// File attributes, a new folder and the user's data folder, through the W
// calls.
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/win32/wide_text.h"

DWORD GetFileAttributesA(const char* path) {
  if (path == nullptr) return INVALID_FILE_ATTRIBUTES;
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return INVALID_FILE_ATTRIBUTES;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FILE_ATTRIBUTE_DIRECTORY : 0;
}

// A folder in the user's own profile takes the profile's permissions, which
// keep other users out.
int CreateDirectoryA(const char* path, void* /*securityAttributes*/) {
  return path != nullptr && CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr) != 0 ? 1 : 0;
}

int SHGetFolderPathA(void* /*owner*/, int folder, void* /*token*/, DWORD /*flags*/, char* path) {
  if (path == nullptr) return -1;
  path[0] = '\0';
  if (folder != CSIDL_LOCAL_APPDATA) return -1;
  wchar_t wide[MAX_PATH];
  if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, wide) != S_OK) {
    return -1;
  }
  const std::string data = ForwardSlashes(Utf8FromWide(wide));
  if (data.empty() || data.size() >= MAX_PATH) return -1;
  std::snprintf(path, MAX_PATH, "%s", data.c_str());
  return 0;
}

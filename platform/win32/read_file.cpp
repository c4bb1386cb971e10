// A board file read without ever waiting on something that is not a file:
// only a disk file is read.
#include "platform/platform.h"
#include "platform/win32/wide_text.h"

// Passes a file to take in blocks of at most 4096 bytes: 10000 bytes come as 4096, 4096 and 1808.
// A path that is not there gives kReadMissing, other failures kReadRefused.
int ReadFileByParts(const char* path, int (*take)(const char* part, unsigned size, void* context),
                    void* context) {
  if (path == nullptr) return kReadMissing;
  HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? kReadMissing
                                                                          : kReadRefused;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return kReadRefused;
  }
  char block[4096];
  int result = 0;
  for (;;) {
    DWORD got = 0;
    if (ReadFile(file, block, sizeof block, &got, nullptr) == 0) {
      // Blocks already passed on are not taken back, so the caller must discard them on this
      // result.
      result = kReadRefused;
      break;
    }
    // A take that returns 0 stops the read early, and the result is 0 just as at the end.
    if (got == 0 || take(block, got, context) == 0) break;
  }
  CloseHandle(file);
  return result;
}

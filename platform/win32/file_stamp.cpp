// A file's size and time through the W call.
#include "platform/platform.h"
#include "platform/win32/wide_text.h"

// Returns -1 for a folder or a failed lookup and leaves both outputs untouched; either output may
// be null.
int GetFileStamp(const char* path, long long* size, long long* modified) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path == nullptr ||
      GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &data) == 0 ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return -1;
  }
  if (size != nullptr) {
    *size = static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) |
                                   data.nFileSizeLow);
  }
  // For 116444736000000000 ticks the division gives 11644473600 and the result is 0. Fractions of
  // a second are dropped, and times before 1970 come out negative.
  if (modified != nullptr) {
    // 100-ns ticks since 1601 to seconds since 1970.
    const unsigned long long ticks =
        (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime;
    *modified = static_cast<long long>(ticks / 10000000ULL) - 11644473600LL;
  }
  return 0;
}

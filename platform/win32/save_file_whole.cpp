// A file replaced whole: written beside it, flushed to the disk, then moved
// over the old one in one step.
#include <string>

#include "platform/platform.h"
#include "platform/win32/wide_text.h"

namespace {

// Builds the new content in a .new file, with WriteAll repeating short writes until nothing is
// left, and SaveFileWhole swaps it in only once it is complete.
bool WriteAll(HANDLE file, const char* data, unsigned size) {
  while (size > 0) {
    DWORD written = 0;
    if (WriteFile(file, data, size, &written, nullptr) == 0 || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

int SaveFileWhole(const char* path, const char* data, unsigned size) {
  if (path == nullptr || (data == nullptr && size > 0)) return -1;
  const std::wstring target = WideFromUtf8(path);
  const std::wstring fresh = target + L".new";
  HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  const bool written = WriteAll(file, data, size) && FlushFileBuffers(file) != 0;
  const bool closed = CloseHandle(file) != 0;
  // The order matters: the move runs only after a good flush and close, since the open handle
  // shares nothing. On failure the old file stays and the .new one is removed.
  if (!written || !closed ||
      MoveFileExW(fresh.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    DeleteFileW(fresh.c_str());
    return -1;
  }
  return 0;
}

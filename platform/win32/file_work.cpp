// Work threads and file comparisons through the W calls.
#include "platform/file_work.h"

#include <cstring>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/win32/wide_text.h"

namespace {

constexpr int kMaxWorks = 256;

// One slot for each work that runs or has not been collected. StartWork sets used once the thread
// exists and WorkFinished clears it, so the slot's index, which is the handle, can then name a
// later work.
struct Work {
  bool used = false;
  bool forgotten = false;  // nobody asks: free once finished
  HANDLE thread = nullptr;
  WorkFunction function = nullptr;
  void* data = nullptr;
  std::atomic<bool> finished{false};
};

// Handed out and taken back by the caller's thread only; a work thread
// touches only its own entry's finished flag.
Work works[kMaxWorks];

DWORD WINAPI RunWork(void* entry) {
  Work* work = static_cast<Work*>(entry);
  work->function(work->data);
  // The release store pairs with the acquire load in WorkFinished, so what the function wrote is
  // visible to a caller that got 1.
  work->finished.store(true, std::memory_order_release);
  return 0;
}

Work* WorkOf(int handle) {
  if (handle < 0 || handle >= kMaxWorks || !works[handle].used) return nullptr;
  return &works[handle];
}

// A file on a disk, opened for reading; *regular is false for anything else
// with that name (a pipe, a device, a folder).
HANDLE OpenRegular(const char* path, bool* regular) {
  *regular = true;
  HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  // Opening a folder this way fails with ERROR_ACCESS_DENIED, so that error alone needs a look at
  // the attributes. A missing file keeps regular true and counts as unreadable.
  if (file == INVALID_HANDLE_VALUE) {
    *regular = GetLastError() != ERROR_ACCESS_DENIED ||
               (GetFileAttributesW(WideFromUtf8(path).c_str()) & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return INVALID_HANDLE_VALUE;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) != FILE_TYPE_DISK || GetFileInformationByHandle(file, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *regular = false;
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

// ReadFile may deliver less than asked, so this reads on until the block is full; on success,
// filled below bytes means the end of the file.
bool ReadFull(HANDLE file, char* to, DWORD bytes, DWORD* filled) {
  *filled = 0;
  while (*filled < bytes) {
    DWORD got = 0;
    if (ReadFile(file, to + *filled, bytes - *filled, &got, nullptr) == 0) return false;
    if (got == 0) break;
    *filled += got;
  }
  return true;
}

}  // namespace

int StartWork(WorkFunction function, void* data) {
  if (function == nullptr) return -1;
  for (int handle = 0; handle < kMaxWorks; ++handle) {
    Work& work = works[handle];
    // Forgotten works are collected here: WorkFinished frees the slot if its function is done,
    // otherwise the next line skips it.
    if (work.used && work.forgotten) WorkFinished(handle);
    if (work.used) continue;
    work.forgotten = false;
    work.function = function;
    work.data = data;
    // Cleared before the thread starts, as a quick function could otherwise have its finished flag
    // wiped.
    work.finished.store(false, std::memory_order_relaxed);
    work.thread = CreateThread(nullptr, 0, RunWork, &work, 0, nullptr);
    if (work.thread == nullptr) return -1;
    work.used = true;
    return handle;
  }
  return -1;
}

// Gives 1 just once: that call closes the thread and frees the slot, and asking again gives -1
// until the slot is reused. 0 means still running.
int WorkFinished(int handle) {
  Work* work = WorkOf(handle);
  if (work == nullptr) return -1;
  if (!work->finished.load(std::memory_order_acquire)) return 0;
  WaitForSingleObject(work->thread, INFINITE);
  CloseHandle(work->thread);
  work->thread = nullptr;
  work->used = false;
  return 1;
}

int WaitWork(int handle, int milliseconds) {
  Work* work = WorkOf(handle);
  if (work == nullptr) return -1;
  // The wait's own result is ignored, since WorkFinished reads the flag; a negative time only
  // polls.
  WaitForSingleObject(work->thread, milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds));
  return WorkFinished(handle);
}

FileCompare CompareFileContent(const char* a, const char* b, const std::atomic<bool>* cancel) {
  bool regularA = true;
  bool regularB = true;
  HANDLE first = OpenRegular(a, &regularA);
  HANDLE second = OpenRegular(b, &regularB);
  FileCompare result = regularA && regularB ? FileCompare::kUnreadable : FileCompare::kNotRegular;
  LARGE_INTEGER sizeA;
  LARGE_INTEGER sizeB;
  if (first != INVALID_HANDLE_VALUE && second != INVALID_HANDLE_VALUE &&
      GetFileSizeEx(first, &sizeA) != 0 && GetFileSizeEx(second, &sizeB) != 0) {
    // Unequal sizes settle it without reading. Two equal files of 100000 bytes are compared as
    // blocks of 65536 and 34464, then an empty one ends the loop with kSame.
    result = sizeA.QuadPart == sizeB.QuadPart ? FileCompare::kSame : FileCompare::kDifferent;
    constexpr DWORD kBlock = 1 << 16;
    std::unique_ptr<char[]> blockA(new char[kBlock]);
    std::unique_ptr<char[]> blockB(new char[kBlock]);
    while (result == FileCompare::kSame) {
      if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
        result = FileCompare::kCancelled;
        break;
      }
      DWORD gotA = 0;
      DWORD gotB = 0;
      if (!ReadFull(first, blockA.get(), kBlock, &gotA) ||
          !ReadFull(second, blockB.get(), kBlock, &gotB)) {
        result = FileCompare::kUnreadable;
      } else if (gotA != gotB || std::memcmp(blockA.get(), blockB.get(), gotA) != 0) {
        result = FileCompare::kDifferent;
      } else if (gotA == 0) {
        break;
      }
    }
  }
  if (first != INVALID_HANDLE_VALUE) CloseHandle(first);
  if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
  return result;
}

// The thread keeps running and may still use data; a later StartWork that comes past the slot
// frees it.
void ForgetWork(int handle) {
  Work* work = WorkOf(handle);
  if (work != nullptr) work->forgotten = true;
}

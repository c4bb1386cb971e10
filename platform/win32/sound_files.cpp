// The sound engine's files and page memory on Windows: files opened with
// every sharing mode (a sound renamed or deleted while the board plays it
// keeps playing), positioned reads, and VirtualAlloc's zero-filled pages.
#include "platform/desktop/sound_files.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace {

HANDLE HandleOf(const SoundFile& file) {
  return reinterpret_cast<HANDLE>(file.handle);
}

}  // namespace

bool OpenSoundFile(const char* path, SoundFile* file) {
  if (path == nullptr || file == nullptr) return false;
  HANDLE handle = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  LARGE_INTEGER size;
  if (GetFileType(handle) != FILE_TYPE_DISK || GetFileInformationByHandle(handle, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      GetFileSizeEx(handle, &size) == 0 || size.QuadPart <= 0) {
    CloseHandle(handle);
    return false;
  }
  file->handle = reinterpret_cast<std::intptr_t>(handle);
  file->size = size.QuadPart;
  return true;
}

std::int64_t ReadSoundFileAt(const SoundFile& file, std::int64_t offset, void* to,
                             std::size_t bytes) {
  if (file.handle == -1 || offset < 0) return -1;
  std::int64_t filled = 0;
  char* into = static_cast<char*>(to);
  while (bytes > 0) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset + filled) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset + filled) >> 32);
    const DWORD ask = bytes > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes);
    DWORD got = 0;
    if (ReadFile(HandleOf(file), into + filled, ask, &got, &at) == 0) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (got == 0) break;
    filled += got;
    bytes -= got;
  }
  return filled;
}

std::int64_t SoundFileSizeNow(const SoundFile& file) {
  LARGE_INTEGER size;
  if (file.handle == -1 || GetFileSizeEx(HandleOf(file), &size) == 0) return -1;
  return size.QuadPart;
}

void CloseSoundFile(SoundFile* file) {
  if (file == nullptr || file->handle == -1) return;
  CloseHandle(HandleOf(*file));
  *file = SoundFile{};
}

void* ReserveSoundMemory(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

// From the block's start: the whole block goes. From inside it: those pages
// are given back, and the block's start releases the rest later.
void ReleaseSoundMemory(void* memory, std::size_t bytes) {
  if (memory == nullptr) return;
  MEMORY_BASIC_INFORMATION info;
  if (VirtualQuery(memory, &info, sizeof info) == 0) return;
  if (info.AllocationBase == memory) {
    VirtualFree(memory, 0, MEM_RELEASE);
  } else if (bytes > 0) {
    VirtualFree(memory, bytes, MEM_DECOMMIT);
  }
}

void DiscardSoundMemory(void* memory, std::size_t bytes) {
  if (memory == nullptr || bytes == 0) return;
  // The pages' contents may go; they must read back as zero, so they are
  // given back and taken again (committed pages start zero-filled).
  VirtualFree(memory, bytes, MEM_DECOMMIT);
  VirtualAlloc(memory, bytes, MEM_COMMIT, PAGE_READWRITE);
}

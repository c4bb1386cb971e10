// Copying a file whole, and full paths, through the W calls.
#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "platform/file_work.h"
#include "platform/platform.h"
#include "platform/win32/wide_text.h"

namespace {

// Copies block by block until the end; false on a failure, or once *cancel
// is true (then *cancelled is set).
bool CopyContent(HANDLE from, HANDLE to, const std::atomic<bool>* cancel, bool* cancelled) {
  constexpr DWORD kBlock = 1 << 16;
  std::unique_ptr<char[]> block(new char[kBlock]);
  for (;;) {
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
      *cancelled = true;
      return false;
    }
    DWORD got = 0;
    if (ReadFile(from, block.get(), kBlock, &got, nullptr) == 0) return false;
    if (got == 0) return true;
    for (DWORD done = 0; done < got;) {
      DWORD put = 0;
      if (WriteFile(to, block.get() + done, got - done, &put, nullptr) == 0 || put == 0) {
        return false;
      }
      done += put;
    }
  }
}

// A name beside target, unused, that is not a board file or a sound name
// the board would list.
HANDLE OpenFresh(const std::wstring& target, std::wstring* fresh) {
  static std::atomic<unsigned> made{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    *fresh =
        target + L".part" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(made++);
    HANDLE file = CreateFileW(fresh->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

FileCopy CopyWhole(const char* existingPath, const char* newPath, bool replace,
                   const std::atomic<bool>* cancel) {
  if (existingPath == nullptr || newPath == nullptr) return FileCopy::kFailed;
  HANDLE from = CreateFileW(WideFromUtf8(existingPath).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (from == INVALID_HANDLE_VALUE) return FileCopy::kFailed;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(from) != FILE_TYPE_DISK || GetFileInformationByHandle(from, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(from);
    return FileCopy::kNotRegular;
  }
  const std::wstring target = WideFromUtf8(newPath);
  std::wstring fresh;
  HANDLE to = OpenFresh(target, &fresh);
  if (to == INVALID_HANDLE_VALUE) {
    CloseHandle(from);
    return FileCopy::kFailed;
  }
  bool cancelled = false;
  const bool copied = CopyContent(from, to, cancel, &cancelled) && FlushFileBuffers(to) != 0;
  CloseHandle(from);
  bool placed = CloseHandle(to) != 0 && copied;
  bool existed = false;
  // Without MOVEFILE_REPLACE_EXISTING the move never replaces: a file that
  // appeared at newPath meanwhile stays.
  const DWORD moveFlags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (placed) {
    placed = MoveFileExW(fresh.c_str(), target.c_str(), moveFlags) != 0;
    existed =
        !placed && (GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS);
  }
  if (!placed) {
    DeleteFileW(fresh.c_str());
    if (cancelled) return FileCopy::kCancelled;
    return existed ? FileCopy::kExists : FileCopy::kFailed;
  }
  return FileCopy::kCopied;
}

}  // namespace

FileCopy CopyNewFile(const char* existingPath, const char* newPath,
                     const std::atomic<bool>* cancel) {
  return CopyWhole(existingPath, newPath, false, cancel);
}

int CopyFileA(const char* existingPath, const char* newPath, int failIfExists) {
  return CopyWhole(existingPath, newPath, failIfExists == 0, nullptr) == FileCopy::kCopied ? 1 : 0;
}

unsigned GetFullPathNameA(const char* path, unsigned bufferLength, char* buffer, char** filePart) {
  if (path == nullptr || buffer == nullptr || bufferLength == 0) return 0;
  const std::wstring wide = WideFromUtf8(path);
  // As on the other systems: only a path that exists has a full name.
  if (wide.empty() || GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return 0;
  std::wstring full(length, L'\0');
  if (GetFullPathNameW(wide.c_str(), length, &full[0], nullptr) == 0) return 0;
  std::string narrow = ForwardSlashes(Utf8FromWide(full.c_str()));
  // A folder's full name has no separator at its end, as on the others.
  while (narrow.size() > 3 && narrow.back() == '/') narrow.pop_back();
  if (narrow.empty() || narrow.size() >= bufferLength) return 0;
  std::memcpy(buffer, narrow.c_str(), narrow.size() + 1);
  if (filePart != nullptr) {
    char* slash = std::strrchr(buffer, '/');
    *filePart = slash != nullptr ? slash + 1 : buffer;
  }
  return static_cast<unsigned>(narrow.size());
}

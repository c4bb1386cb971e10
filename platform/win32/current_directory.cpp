// The current directory through the W calls, in UTF-8 with '/' separators.
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/win32/wide_text.h"

// Returns the path's byte count without its terminator, or 0 with an empty string in buffer when
// it does not fit: a path of 10 bytes needs a bufferLength of 11.
unsigned GetCurrentDirectoryA(unsigned bufferLength, char* buffer) {
  if (buffer == nullptr || bufferLength == 0) return 0;
  buffer[0] = '\0';
  // Called with no room, this returns the length including the terminator.
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return 0;
  std::wstring wide(length, L'\0');
  if (GetCurrentDirectoryW(length, &wide[0]) == 0) return 0;
  const std::string path = ForwardSlashes(Utf8FromWide(wide.c_str()));
  if (path.empty() || path.size() >= bufferLength) return 0;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<unsigned>(path.size());
}

int SetCurrentDirectoryA(const char* path) {
  return path != nullptr && SetCurrentDirectoryW(WideFromUtf8(path).c_str()) != 0 ? 1 : 0;
}

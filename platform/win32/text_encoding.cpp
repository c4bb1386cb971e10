// Text from code page 932 to UTF-8, through the system's own tables.
#include <cstring>
#include <string>

#include "platform/platform.h"

int ConvertCp932ToUtf8(const char* text, char* buffer, unsigned bufferLength) {
  if (text == nullptr || buffer == nullptr || bufferLength == 0) return -1;
  buffer[0] = '\0';
  const int inLength = static_cast<int>(std::strlen(text));
  if (inLength == 0) return 0;
  // Invalid bytes, and a lead byte at the end without its pair, fail.
  const int wideLength = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text, inLength, nullptr, 0);
  if (wideLength <= 0) return -1;
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text, inLength, &wide[0], wideLength);
  const int outLength =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (outLength <= 0 || static_cast<unsigned>(outLength) >= bufferLength) return -1;
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, buffer, outLength, nullptr, nullptr);
  buffer[outLength] = '\0';
  return outLength;
}

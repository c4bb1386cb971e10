// Text from code page 932 to UTF-8, through iconv.
#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.h"

int ConvertCp932ToUtf8(const char* text, char* buffer, unsigned bufferLength) {
  if (text == nullptr || buffer == nullptr || bufferLength == 0) return -1;
  iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) return -1;
  char* in = const_cast<char*>(text);
  size_t inLeft = std::strlen(text);
  char* out = buffer;
  size_t outLeft = bufferLength - 1;  // room for the NUL
  const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
  // The end of the input must not leave a lead byte waiting for its pair.
  const bool whole = result != static_cast<size_t>(-1) &&
                     iconv(converter, nullptr, nullptr, &out, &outLeft) != static_cast<size_t>(-1);
  iconv_close(converter);
  if (!whole || inLeft != 0) {
    buffer[0] = '\0';
    return -1;
  }
  *out = '\0';
  return static_cast<int>(out - buffer);
}

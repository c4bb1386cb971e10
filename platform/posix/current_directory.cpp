/*
 * Reads and changes the working directory, which the whole process shares, so a change affects
 * relative paths in every thread.
 */
#include <unistd.h>

#include <cstring>

#include "platform/platform.h"

unsigned GetCurrentDirectoryA(unsigned bufferLength, char* buffer) {
  if (buffer == nullptr || bufferLength == 0) return 0;
  if (getcwd(buffer, bufferLength) == nullptr) {
    buffer[0] = '\0';
    return 0;
  }
  return static_cast<unsigned>(std::strlen(buffer));
}

int SetCurrentDirectoryA(const char* path) {
  return path != nullptr && chdir(path) == 0 ? 1 : 0;
}

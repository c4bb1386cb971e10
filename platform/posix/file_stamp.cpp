/*
 * Reports a regular file's size and its modification time in whole seconds; on -1 neither output
 * is written.
 */
#include <sys/stat.h>

#include "platform/platform.h"

int GetFileStamp(const char* path, long long* size, long long* modified) {
  struct stat status {};
  if (path == nullptr || stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  if (size != nullptr) *size = static_cast<long long>(status.st_size);
  if (modified != nullptr) *modified = static_cast<long long>(status.st_mtime);
  return 0;
}

/*
 * Flushes the folder part of a path, reporting no failure.
 */
#include "platform/posix/sync_folder.h"

#include <fcntl.h>
#include <unistd.h>

void SyncFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // Keeping the slash turns "/a" into "/", not an empty name.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

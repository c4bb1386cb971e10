#include "platform/sound/sound_file_cursor.h"

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

FileCursor MakeFileCursor(int fd, std::int64_t size) {
  FileCursor cursor;
  cursor.fd = fd;
  cursor.size = size;
  return cursor;
}

FileCursor MakeFileCursorFrom(int fd, std::int64_t origin, std::int64_t file_size) {
  FileCursor cursor;
  cursor.fd = fd;
  cursor.origin = origin;
  cursor.size = file_size > origin ? file_size - origin : 0;
  return cursor;
}

std::size_t ReadCursor(FileCursor* cursor, void* out, std::size_t bytes) {
  std::size_t filled = 0;
  auto* to = static_cast<unsigned char*>(out);
  while (filled < bytes) {
    ssize_t got = pread(cursor->fd, to + filled, bytes - filled, cursor->origin + cursor->position);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
    cursor->position += got;
  }
  return filled;
}

std::int64_t SeekCursor(FileCursor* cursor, std::int64_t offset, int whence) {
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = cursor->position;
  if (whence == SEEK_END) base = cursor->size;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  if (offset < -base) return -1;
  cursor->position = base + offset;
  return cursor->position;
}

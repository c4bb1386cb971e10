/*
 * Turns positions counted from an origin into file offsets for ReadSoundFileAt, and moves on only
 * by the bytes really read.
 */
#include "platform/sound/sound_file_cursor.h"

#include <stdio.h>

FileCursor MakeFileCursorFrom(const SoundFile& file, std::int64_t origin) {
  FileCursor cursor;
  cursor.file = file;
  cursor.origin = origin;
  const std::int64_t now = SoundFileSizeNow(file);
  // A negative answer falls back to the size stored in file.
  const std::int64_t size = now >= 0 ? now : file.size;
  cursor.size = size > origin ? size - origin : 0;
  return cursor;
}

std::size_t ReadCursor(FileCursor* cursor, void* out, std::size_t bytes) {
  const std::int64_t got =
      ReadSoundFileAt(cursor->file, cursor->origin + cursor->position, out, bytes);
  if (got <= 0) return 0;
  cursor->position += got;
  return static_cast<std::size_t>(got);
}

std::int64_t SeekCursor(FileCursor* cursor, std::int64_t offset, int whence) {
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = cursor->position;
  if (whence == SEEK_END) base = cursor->size;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  // Only the start is a bound: a seek past the end succeeds and leaves the position there.
  if (offset < -base) return -1;
  cursor->position = base + offset;
  return cursor->position;
}

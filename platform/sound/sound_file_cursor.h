// A read position of its own over a shared open sound file: every decoder
// of a sound reads the same open file at offsets of its own, so several
// voices of one sound can stand at different places in it. A cursor may
// see only the file's bytes from an origin on (an MP3's frames after its
// tags).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/desktop/sound_files.h"

struct FileCursor {
  SoundFile file;             // not owned
  std::int64_t origin = 0;    // file offset of the cursor's byte 0
  std::int64_t position = 0;  // from the origin
  std::int64_t size = 0;      // bytes from the origin to the end, when the cursor was made
};

// The bytes of the file from origin on. A cursor is made with the file's
// size as it is then, not as it was when it was opened: a file cut or grown
// since is read as it is now.
FileCursor MakeFileCursorFrom(const SoundFile& file, std::int64_t origin);
// Up to bytes from the position on, advancing it; 0 at the end or on an
// error.
std::size_t ReadCursor(FileCursor* cursor, void* out, std::size_t bytes);
// whence as for lseek; -1 when the result would be negative.
std::int64_t SeekCursor(FileCursor* cursor, std::int64_t offset, int whence);

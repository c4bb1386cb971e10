// A read position of its own over a shared file descriptor: every decoder
// of a sound reads the same open file with pread, so several voices of one
// sound can stand at different places in it.
#pragma once

#include <cstddef>
#include <cstdint>

struct FileCursor {
  int fd = -1;  // not owned
  std::int64_t position = 0;
  std::int64_t size = 0;  // of the file when the cursor was made
};

FileCursor MakeFileCursor(int fd, std::int64_t size);
// Up to bytes from the position on, advancing it; 0 at the end or on an
// error.
std::size_t ReadCursor(FileCursor* cursor, void* out, std::size_t bytes);
// whence as for lseek; -1 when the result would be negative.
std::int64_t SeekCursor(FileCursor* cursor, std::int64_t offset, int whence);

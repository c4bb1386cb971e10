// MP3 through libmpg123, reading the file through the cursor; decoded to
// 16-bit stereo at the file's own rate.
#include <mpg123.h>
#include <stdio.h>

#include "platform/sdl/sound_source.h"

namespace {

ssize_t ReadCallback(void* cursor, void* out, size_t bytes) {
  return static_cast<ssize_t>(ReadCursor(static_cast<FileCursor*>(cursor), out, bytes));
}

// mpg123 expects the new offset back, as from lseek, not just 0 for success.
off_t SeekCallback(void* cursor, off_t offset, int whence) {
  std::int64_t at = SeekCursor(static_cast<FileCursor*>(cursor), offset, whence);
  return at < 0 ? static_cast<off_t>(-1) : static_cast<off_t>(at);
}

// Stereo 16-bit output at any rate the library decodes.
bool AcceptEveryRate(mpg123_handle* handle) {
  // Clears the library's default formats first, so that only the ones added below can be chosen.
  if (mpg123_format_none(handle) != MPG123_OK) return false;
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) {
    if (mpg123_format(handle, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK) {
      return false;
    }
  }
  return true;
}

}  // namespace

void StartMp3Decoding() {
  static bool started = false;
  if (!started) mpg123_init();
  started = true;
}

bool OpenMp3Source(SoundSource* source) {
  int error = 0;
  mpg123_handle* handle = mpg123_new(nullptr, &error);
  if (handle == nullptr) return false;
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  bool ok =
      mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO, 0.0) ==
          MPG123_OK &&
      AcceptEveryRate(handle) &&
      mpg123_replace_reader_handle(handle, ReadCallback, SeekCallback, nullptr) == MPG123_OK &&
      mpg123_open_handle(handle, &source->cursor) == MPG123_OK;
  if (ok) {
    // Asking for the format makes the library read up to the first MPEG frame, so a file without
    // one fails here rather than at its first read.
    ok = mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK && channels == 2 &&
         encoding == MPG123_ENC_SIGNED_16 && rate > 0;
  }
  if (!ok) {
    // The handle is not in source->decoder yet, so CloseMp3Source could not free it.
    mpg123_close(handle);
    mpg123_delete(handle);
    return false;
  }
  source->decoder = handle;
  source->spec.format = AUDIO_S16SYS;
  source->spec.channels = 2;
  source->spec.rate = static_cast<int>(rate);
  // Without a full scan of the file mpg123 may only estimate this, so the frames actually read can
  // differ.
  const off_t total = mpg123_length(handle);
  source->total_frames = total >= 0 ? static_cast<std::int64_t>(total) : -1;
  return true;
}

int ReadMp3Source(SoundSource* source, void* out, int frames) {
  auto* handle = static_cast<mpg123_handle*>(source->decoder);
  // Two channels of two bytes, as fixed by the check when opening.
  const std::size_t frame_bytes = 4;
  auto* to = static_cast<unsigned char*>(out);
  std::size_t wanted = static_cast<std::size_t>(frames) * frame_bytes;
  std::size_t filled = 0;
  int idle_reads = 0;  // frames the library skipped without output
  while (filled < wanted) {
    size_t done = 0;
    int result = mpg123_read(handle, to + filled, wanted - filled, &done);
    // Added before the result is looked at, because a call can deliver bytes along with a status
    // other than MPG123_OK.
    filled += done;
    if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0;
      int encoding = 0;
      mpg123_getformat(handle, &rate, &channels, &encoding);
      // The spec was given out when the source opened, so frames at another rate would play at the
      // wrong speed. A new format at the same rate just carries on.
      if (rate != source->spec.rate) break;  // a change of rate ends the sound
      continue;
    }
    // The end of the file and a decode error both stop here, and what was filled so far is still
    // returned.
    if (result != MPG123_OK) break;
    idle_reads = done == 0 ? idle_reads + 1 : 0;
    // Keeps a file that yields no audio from looping forever: the 65th empty read in a row gives
    // up, and any output resets the count.
    if (idle_reads > 64) break;
  }
  return static_cast<int>(filled / frame_bytes);
}

void CloseMp3Source(SoundSource* source) {
  auto* handle = static_cast<mpg123_handle*>(source->decoder);
  if (handle != nullptr) {
    mpg123_close(handle);
    mpg123_delete(handle);
  }
  source->decoder = nullptr;
}

// Ogg Opus through opusfile: always 48 kHz, read as 16-bit stereo (opusfile
// mixes other channel layouts down).
#include <opus/opusfile.h>
#include <stdio.h>

#include "platform/sdl/sound_source.h"

namespace {

int ReadCallback(void* cursor, unsigned char* out, int bytes) {
  if (bytes <= 0) return 0;
  return static_cast<int>(
      ReadCursor(static_cast<FileCursor*>(cursor), out, static_cast<std::size_t>(bytes)));
}

// opusfile wants 0 for success, not the new offset, which it asks for through TellCallback.
int SeekCallback(void* cursor, opus_int64 offset, int whence) {
  return SeekCursor(static_cast<FileCursor*>(cursor), offset, whence) < 0 ? -1 : 0;
}

opus_int64 TellCallback(void* cursor) {
  return static_cast<FileCursor*>(cursor)->position;
}

// The last entry, the close callback, is null, so op_free leaves the caller's descriptor open.
constexpr OpusFileCallbacks kCallbacks = {ReadCallback, SeekCallback, TellCallback, nullptr};
constexpr int kOpusRate = 48000;

}  // namespace

bool OpenOpusSource(SoundSource* source) {
  int error = 0;
  OggOpusFile* file = op_open_callbacks(&source->cursor, &kCallbacks, nullptr, 0, &error);
  if (file == nullptr) return false;
  source->decoder = file;
  source->spec.format = AUDIO_S16SYS;
  source->spec.channels = 2;
  source->spec.rate = kOpusRate;
  // -1 asks for the whole file, all chained streams together. A negative answer is an error and is
  // stored as unknown.
  const ogg_int64_t total = op_pcm_total(file, -1);
  source->total_frames = total >= 0 ? total : -1;
  return true;
}

int ReadOpusSource(SoundSource* source, void* out, int frames) {
  auto* file = static_cast<OggOpusFile*>(source->decoder);
  auto* to = static_cast<opus_int16*>(out);
  int filled = 0;
  while (filled < frames) {
    // The size is given in single values but the result counts frames: for 100 missing frames it
    // passes 200 and gets at most 100 back. One call may return fewer, hence the loop.
    int got = op_read_stereo(file, to + filled * 2, (frames - filled) * 2);
    // A hole is a gap in the data, not the end; the next call continues after it.
    if (got == OP_HOLE) continue;
    if (got <= 0) break;
    filled += got;
  }
  return filled;
}

void CloseOpusSource(SoundSource* source) {
  if (source->decoder != nullptr) op_free(static_cast<OggOpusFile*>(source->decoder));
  source->decoder = nullptr;
}

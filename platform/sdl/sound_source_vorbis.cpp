// Ogg Vorbis through libvorbisfile, reading the file through the cursor.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <SDL2/SDL_endian.h>
#include <stdio.h>
#include <vorbis/vorbisfile.h>

#include <new>

#include "platform/sdl/sound_source.h"

namespace {

// Works like fread: the result counts whole items, not bytes, and a size of 0 must be caught
// before the division.
size_t ReadCallback(void* out, size_t size, size_t count, void* cursor) {
  if (size == 0) return 0;
  return ReadCursor(static_cast<FileCursor*>(cursor), out, size * count) / size;
}

int SeekCallback(void* cursor, ogg_int64_t offset, int whence) {
  return SeekCursor(static_cast<FileCursor*>(cursor), offset, whence) < 0 ? -1 : 0;
}

long TellCallback(void* cursor) {
  return static_cast<long>(static_cast<FileCursor*>(cursor)->position);
}

// The null entry is the close callback, so ov_clear leaves the caller's descriptor open.
constexpr ov_callbacks kCallbacks = {ReadCallback, SeekCallback, nullptr, TellCallback};

}  // namespace

bool OpenVorbisSource(SoundSource* source) {
  // The library fills in a struct that the caller owns, so closing takes both ov_clear for its
  // contents and delete for the struct.
  auto* file = new (std::nothrow) OggVorbis_File;
  if (file == nullptr) return false;
  if (ov_open_callbacks(&source->cursor, file, nullptr, 0, kCallbacks) != 0) {
    delete file;  // ov_open_callbacks clears what it made when it fails
    return false;
  }
  vorbis_info* info = ov_info(file, -1);
  if (info == nullptr) {
    ov_clear(file);
    delete file;
    return false;
  }
  source->decoder = file;
  source->spec.format = AUDIO_S16SYS;
  // Taken from the first stream's header and kept; ReadVorbisSource compares later chained streams
  // with it.
  source->spec.channels = info->channels;
  source->spec.rate = static_cast<int>(info->rate);
  source->link = 0;
  const ogg_int64_t total = ov_pcm_total(file, -1);
  source->total_frames = total >= 0 ? total : -1;
  return true;
}

int ReadVorbisSource(SoundSource* source, void* out, int frames) {
  auto* file = static_cast<OggVorbis_File*>(source->decoder);
  const int frame_bytes = SourceFrameBytes(source->spec);
  char* to = static_cast<char*>(out);
  int filled = 0;
  // ov_read counts bytes, so wanted and filled do too: 256 stereo frames are 1024 bytes.
  const int wanted = frames * frame_bytes;
  while (filled < wanted) {
    int link = 0;
    // Asks for signed 2-byte samples in the machine's own byte order, to match AUDIO_S16SYS. A
    // call often returns less than asked, so the loop repeats.
    long got =
        ov_read(file, to + filled, wanted - filled, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &link);
    // Lost or damaged data is skipped, and reading goes on after it.
    if (got == OV_HOLE) continue;
    if (got <= 0) break;
    if (link != source->link) {
      // A chained stream of another layout ends the sound.
      vorbis_info* info = ov_info(file, link);
      if (info == nullptr || info->channels != source->spec.channels ||
          info->rate != source->spec.rate) {
        // Leaves before filled is raised, so the bytes just decoded in the other layout are not
        // counted. The link stays unchanged, so the next read makes the same check.
        break;
      }
      source->link = link;
    }
    filled += static_cast<int>(got);
  }
  return filled / frame_bytes;
}

void CloseVorbisSource(SoundSource* source) {
  auto* file = static_cast<OggVorbis_File*>(source->decoder);
  // The pointer is null once closed, so a second call does nothing.
  if (file != nullptr) {
    ov_clear(file);
    delete file;
  }
  source->decoder = nullptr;
}

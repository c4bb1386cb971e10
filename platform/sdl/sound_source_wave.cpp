// RIFF WAVE: PCM and IEEE float samples are read straight from the file;
// MS-ADPCM and IMA-ADPCM are decoded whole by SDL when the source opens,
// or, when longer than a sound kept whole, a block at a time as they play.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sdl/sound_source.h"
#include "platform/sdl/sound_stream.h"

namespace {

// Format tags as the "fmt " chunk stores them. An extensible header is replaced in ReadLayout by
// the tag inside its sub-format, so later code meets only the plain tags.
constexpr std::uint32_t kWavePcm = 0x0001;
constexpr std::uint32_t kWaveMsAdpcm = 0x0002;
constexpr std::uint32_t kWaveFloat = 0x0003;
constexpr std::uint32_t kWaveImaAdpcm = 0x0011;
constexpr std::uint32_t kWaveExtensible = 0xFFFE;
// ADPCM files are read whole before SDL decodes them.
constexpr std::int64_t kMaxCompressedBytes = std::int64_t{512} << 20;
// Samples converted from the file's layout a piece at a time.
constexpr int kWidenFrames = 1024;

// Built byte by byte, so the result depends neither on the alignment of p nor on the host's byte
// order.
std::uint32_t Le16(const std::uint8_t* p) {
  return p[0] | (p[1] << 8);
}

std::uint32_t Le32(const std::uint8_t* p) {
  // The top byte is made unsigned before the shift, because a value of 0x80 or more moved up 24
  // bits does not fit a signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The "fmt " chunk taken apart. For PCM and float, block_align is the size of one frame; for ADPCM
// it is the size of a whole compressed block.
struct WaveFormat {
  std::uint32_t tag = 0;
  int channels = 0;
  int rate = 0;
  int block_align = 0;
  int bits = 0;
  std::vector<std::uint8_t> body;  // the chunk's first bytes, ADPCM's extension included
};

// The MS-ADPCM extension: samples per block, then the predictor pairs.
AdpcmFormat AdpcmLayout(const WaveFormat& format) {
  AdpcmFormat adpcm;
  adpcm.tag = format.tag;
  adpcm.channels = format.channels;
  adpcm.rate = format.rate;
  adpcm.block_align = format.block_align;
  const std::vector<std::uint8_t>& body = format.body;
  if (body.size() >= 20) adpcm.samples_per_block = static_cast<int>(Le16(&body[18]));
  if (format.tag == kWaveMsAdpcm && body.size() >= 22) {
    // The pair count in the file is capped by the bytes really held, so the loop stays inside
    // body. A body of 50 bytes has room for (50 - 22) / 4 = 7 pairs, which is 14 values, even if
    // the file claims more.
    const std::size_t pairs = std::min<std::size_t>(Le16(&body[20]), (body.size() - 22) / 4);
    for (std::size_t i = 0; i < 2 * pairs; ++i) {
      adpcm.coefficients.push_back(static_cast<std::int16_t>(Le16(&body[22 + 2 * i])));
    }
  }
  return adpcm;
}

// Longer than a sound kept whole, counting whole blocks only.
bool LongAdpcm(const AdpcmFormat& format, std::int64_t data_bytes) {
  const int per_block = AdpcmSamplesPerBlock(format.tag, format.channels, format.block_align);
  // A layout without a usable block or rate counts as short, so OpenWaveSource hands it to
  // OpenCompressed and SDL decides whether it can be decoded.
  if (per_block == 0 || format.rate <= 0) return false;
  // The integer division drops a last partial block: 10000 bytes in blocks of 1024 count as 9
  // blocks.
  const double frames = static_cast<double>(data_bytes / format.block_align) * per_block;
  return frames / format.rate > kStreamAfterSeconds;
}

bool ReadAt(SoundSource* source, std::int64_t offset, void* out, std::size_t bytes) {
  // Succeeds only when every byte asked for was read. The cursor stays where the read ended, so
  // callers that go on reading must set the position they need.
  source->cursor.position = offset;
  return ReadCursor(&source->cursor, out, bytes) == bytes;
}

// Finds the "fmt " chunk and the start and length of the "data" chunk.
bool ReadLayout(SoundSource* source, WaveFormat* format, std::int64_t* data_begin,
                std::int64_t* data_bytes) {
  // Skips the 12 bytes of the RIFF header: its mark, the file size and the WAVE mark.
  std::int64_t pos = 12;
  bool have_format = false;
  std::uint8_t header[8];
  while (ReadAt(source, pos, header, sizeof header)) {
    std::int64_t chunk_size = Le32(header + 4);
    if (std::memcmp(header, "data", 4) == 0) {
      *data_begin = pos + 8;
      *data_bytes = chunk_size;
      // The walk ends at the first "data" chunk, so a "fmt " chunk has to come before it;
      // otherwise the file is refused.
      return have_format;
    }
    if (std::memcmp(header, "fmt ", 4) == 0) {
      // Enough for an MS-ADPCM extension of 256 predictor pairs.
      const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(chunk_size, 1046));
      // At least 40 zeroed bytes are set up for the read, and the body is then cut back to what
      // the chunk held. AdpcmLayout relies on that true size to tell which extension fields exist.
      format->body.assign(std::max<std::size_t>(wanted, 40), 0);
      std::uint8_t* body = format->body.data();
      if (wanted < 16 || !ReadAt(source, pos + 8, body, wanted)) return false;
      format->body.resize(wanted);
      format->tag = Le16(body);
      format->channels = static_cast<int>(Le16(body + 2));
      format->rate = static_cast<int>(Le32(body + 4));
      format->block_align = static_cast<int>(Le16(body + 12));
      format->bits = static_cast<int>(Le16(body + 14));
      // The real tag is the first two bytes of the sub-format, at offset 24. With a chunk too
      // short to hold them the tag becomes 0, which OpenWaveSource refuses.
      if (format->tag == kWaveExtensible) format->tag = wanted >= 26 ? Le16(body + 24) : 0;
      have_format = true;
    }
    // Chunks start at even offsets, so an odd size is followed by one padding byte: a chunk of 17
    // bytes moves pos on by 8 + 17 + 1 = 26.
    pos += 8 + chunk_size + (chunk_size & 1);
  }
  return false;
}

bool OpenCompressed(SoundSource* source) {
  const std::int64_t size = source->cursor.size;
  // The limit also keeps the size within the int that SDL_RWFromConstMem takes.
  if (size > kMaxCompressedBytes) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!ReadAt(source, 0, bytes.data(), bytes.size())) return false;
  SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (memory == nullptr) return false;
  SDL_AudioSpec spec;
  Uint8* samples = nullptr;
  Uint32 length = 0;
  // The 1 makes SDL close the memory stream, on failure too. SDL decodes into a buffer of its own,
  // so bytes may go when this function returns, while samples lives on until CloseWaveSource.
  if (SDL_LoadWAV_RW(memory, 1, &spec, &samples, &length) == nullptr) return false;
  if (samples == nullptr || length == 0) {  // cut short before its first block
    SDL_FreeWAV(samples);
    return false;
  }
  source->compressed_wave = true;
  source->decoder = samples;
  source->decoded_bytes = length;
  source->spec.format = spec.format;
  source->spec.channels = spec.channels;
  source->spec.rate = spec.freq;
  const int frame_bytes = SourceFrameBytes(source->spec);
  // Frames of the decoded sound, not of the file: 400000 bytes of 16-bit stereo, 4 bytes a frame,
  // are 100000 frames.
  source->total_frames = frame_bytes > 0 ? length / frame_bytes : 0;
  return true;
}

// Takes a count of samples, not frames, so callers multiply by the channels. 24 turns three-byte
// integers into 32-bit ones; otherwise the input is read as doubles and narrowed to floats.
void Widen(const std::uint8_t* in, int widen, int samples, void* out) {
  if (widen == 24) {
    auto* to = static_cast<std::int32_t*>(out);
    for (int i = 0; i < samples; ++i, in += 3) {
      // The three bytes go to the top of the 32-bit sample, which puts the sign bit in place and
      // keeps the loudness: 0x000001 becomes 0x00000100.
      to[i] = static_cast<std::int32_t>((in[0] << 8) | (in[1] << 16) |
                                        (static_cast<std::uint32_t>(in[2]) << 24));
    }
    return;
  }
  auto* to = static_cast<float*>(out);
  for (int i = 0; i < samples; ++i, in += 8) {
    double value;
    std::memcpy(&value, in, sizeof value);
    to[i] = static_cast<float>(value);
  }
}

}  // namespace

bool OpenWaveSource(SoundSource* source) {
  WaveFormat format;
  std::int64_t data_begin = 0;
  std::int64_t data_bytes = 0;
  if (!ReadLayout(source, &format, &data_begin, &data_bytes)) return false;
  if (format.tag == kWaveMsAdpcm || format.tag == kWaveImaAdpcm) {
    // A data chunk may claim more than the file holds, so the length that decides between
    // streaming and whole decoding is capped at the file's end.
    const std::int64_t held = std::min(data_bytes, source->cursor.size - data_begin);
    const AdpcmFormat adpcm = AdpcmLayout(format);
    if (LongAdpcm(adpcm, held)) return OpenAdpcmBlocks(source, adpcm, data_begin, held);
    return OpenCompressed(source);
  }
  if (format.channels < 1 || format.channels > 8 || format.rate <= 0) return false;
  // Rounds up to whole bytes: 12 bits take 2 bytes and 20 bits take 3.
  const int sample_bytes = (format.bits + 7) / 8;
  SourceSpec spec;
  spec.channels = format.channels;
  spec.rate = format.rate;
  int widen = 0;
  if (format.tag == kWavePcm && sample_bytes == 1) {
    spec.format = AUDIO_U8;
  } else if (format.tag == kWavePcm && sample_bytes == 2) {
    spec.format = AUDIO_S16LSB;
  } else if (format.tag == kWavePcm && (sample_bytes == 3 || sample_bytes == 4)) {
    spec.format = AUDIO_S32LSB;
    widen = sample_bytes == 3 ? 24 : 0;
  } else if (format.tag == kWaveFloat && (sample_bytes == 4 || sample_bytes == 8)) {
    spec.format = AUDIO_F32LSB;
    widen = sample_bytes == 8 ? 64 : 0;
  } else {
    return false;
  }
  const int frame_bytes = sample_bytes * format.channels;
  // Samples must be packed without gaps, as the reader steps by this size: 24-bit stereo needs a
  // block_align of 3 * 2 = 6.
  if (format.block_align != frame_bytes) return false;
  // Streamed or cut-short files claim more than they hold.
  const std::int64_t held = source->cursor.size - data_begin;
  if (data_bytes > held) data_bytes = held;
  source->spec = spec;
  source->wave.file_frame_bytes = frame_bytes;
  source->wave.widen = widen;
  source->total_frames = data_bytes / frame_bytes;
  // The end is set from whole frames, so a trailing partial frame is never read: 1003 bytes at 4 a
  // frame give 250 frames and an end 1000 bytes after data_begin.
  source->wave.end = data_begin + source->total_frames * frame_bytes;
  source->cursor.position = data_begin;
  return true;
}

int ReadWaveSource(SoundSource* source, void* out, int frames) {
  if (source->adpcm_blocks) return ReadAdpcmBlocks(source, out, frames);
  if (source->compressed_wave) {
    const int frame_bytes = SourceFrameBytes(source->spec);
    // Whole frames left in SDL's buffer. At the end this is 0, so nothing is copied and the caller
    // gets 0.
    std::uint32_t left = (source->decoded_bytes - source->decoded_read) / frame_bytes;
    int count = left < static_cast<std::uint32_t>(frames) ? static_cast<int>(left) : frames;
    std::memcpy(out, static_cast<const std::uint8_t*>(source->decoder) + source->decoded_read,
                static_cast<std::size_t>(count) * frame_bytes);
    source->decoded_read += count * frame_bytes;
    return count;
  }
  const int frame_bytes = source->wave.file_frame_bytes;
  // The frames left follow from the cursor itself, so whoever moves the cursor must land on a
  // frame boundary between data_begin and wave.end.
  const std::int64_t left = (source->wave.end - source->cursor.position) / frame_bytes;
  int count = left < frames ? static_cast<int>(left) : frames;
  if (count <= 0) return 0;
  if (source->wave.widen == 0) {
    std::size_t got =
        ReadCursor(&source->cursor, out, static_cast<std::size_t>(count) * frame_bytes);
    return static_cast<int>(got / frame_bytes);
  }
  const int out_sample_bytes = static_cast<int>(SDL_AUDIO_BITSIZE(source->spec.format) / 8);
  // Room for the widest frame let through by OpenWaveSource: 8 channels of 8 bytes. Allowing more
  // channels there means enlarging this too.
  std::uint8_t piece[kWidenFrames * 8 * 8];
  int done = 0;
  while (done < count) {
    int step = count - done < kWidenFrames ? count - done : kWidenFrames;
    std::size_t got =
        ReadCursor(&source->cursor, piece, static_cast<std::size_t>(step) * frame_bytes);
    int whole = static_cast<int>(got / frame_bytes);
    // The output is stepped by its own sample size, not the file's: after 1024 frames of 24-bit
    // stereo, 6144 bytes were read but the next piece goes to 1024 * 2 * 4 = 8192.
    auto* to = static_cast<std::uint8_t*>(out) +
               static_cast<std::size_t>(done) * source->spec.channels * out_sample_bytes;
    Widen(piece, source->wave.widen, whole * source->spec.channels, to);
    done += whole;
    // A short read means the file gave out early; the frames converted so far are still returned.
    if (whole < step) break;
  }
  return done;
}

void CloseWaveSource(SoundSource* source) {
  if (source->adpcm_blocks) {
    CloseAdpcmBlocks(source);
    return;
  }
  if (source->compressed_wave && source->decoder != nullptr) {
    // The buffer came from SDL_LoadWAV_RW, so it has to go back through SDL_FreeWAV rather than
    // delete or free.
    SDL_FreeWAV(static_cast<Uint8*>(source->decoder));
  }
  source->decoder = nullptr;
}

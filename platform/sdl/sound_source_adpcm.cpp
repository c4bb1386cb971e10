// MS-ADPCM and IMA-ADPCM WAV decoded one block at a time, for files too
// long to decode whole: the same algorithms as SDL's whole-file decoder,
// so a sound sounds the same whichever path it takes.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/sdl/sound_source.h"

namespace {

constexpr std::uint32_t kWaveMsAdpcm = 0x0002;

// Kept in source->decoder between reads. Frames from taken up to frames are decoded but not handed
// out yet; both start at 0, so the first read decodes a block.
struct AdpcmDecoder {
  AdpcmFormat format;
  std::int64_t data_begin = 0;
  std::int64_t blocks = 0;  // whole blocks in the data chunk
  std::int64_t next_block = 0;
  std::vector<std::uint8_t> block;
  std::vector<std::int16_t> samples;  // the decoded block, interleaved
  int frames = 0;                     // in samples
  int taken = 0;
};

// Clamping must come before the narrowing, or 40000 would wrap round to -25536.
std::int16_t Clamp16(std::int32_t value) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, -32768, 32767));
}

std::int16_t Le16s(const std::uint8_t* p) {
  // The cast restores the sign: bytes FF FF make 65535, which becomes -1.
  return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}

// sample1 is the latest output and sample2 the one before it. The coefficients are in 256ths, so
// 256 stands for 1.
struct MsChannel {
  std::int32_t coefficient1 = 0;
  std::int32_t coefficient2 = 0;
  std::int32_t delta = 0;
  std::int32_t sample1 = 0;
  std::int32_t sample2 = 0;
};

// Predicts from the last two samples, then adds the nibble, read as -8 to 7, times delta. With
// coefficients 256 and 0, sample1 100, delta 16 and nibble 15, the result is 100 - 16 = 84.
std::int16_t MsNibble(MsChannel* channel, int nibble) {
  static constexpr std::int32_t kAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                              768, 614, 512, 409, 307, 230, 230, 230};
  std::int32_t predicted =
      (channel->sample1 * channel->coefficient1 + channel->sample2 * channel->coefficient2) / 256;
  predicted += channel->delta * (nibble >= 8 ? nibble - 16 : nibble);
  const std::int16_t sample = Clamp16(predicted);
  // The table is indexed by the raw nibble, and delta changes only after it has been used. The
  // lower limit keeps it from shrinking to 0, where nibbles would no longer have an effect: 16 *
  // 230 / 256 is 14, raised to 16.
  channel->delta = std::clamp<std::int32_t>(channel->delta * kAdapt[nibble] / 256, 16, 65535);
  channel->sample2 = channel->sample1;
  channel->sample1 = sample;
  return sample;
}

// Header: a predictor index for each channel, then the deltas, the first
// samples and the samples before them; the block begins with those two.
bool DecodeMsBlock(AdpcmDecoder* decoder) {
  const AdpcmFormat& format = decoder->format;
  const int channels = format.channels;
  const std::uint8_t* in = decoder->block.data();
  // Two are enough, as AdpcmSamplesPerBlock gives 0 for MS-ADPCM with more channels.
  MsChannel state[2];
  const int pairs = static_cast<int>(format.coefficients.size() / 2);
  for (int c = 0; c < channels; ++c) {
    const int predictor = in[c];
    // The index comes from the file; one past the table would read outside coefficients, so the
    // block is refused.
    if (predictor >= pairs) return false;
    state[c].coefficient1 = format.coefficients[2 * predictor];
    state[c].coefficient2 = format.coefficients[2 * predictor + 1];
    // In a stereo block the deltas start at byte 2, the first samples at 6, the earlier ones at 10
    // and the nibbles at 14.
    state[c].delta = Le16s(in + channels + 2 * c);
    state[c].sample1 = Le16s(in + 3 * channels + 2 * c);
    state[c].sample2 = Le16s(in + 5 * channels + 2 * c);
  }
  std::int16_t* out = decoder->samples.data();
  // sample2 is the older of the two, so it is written first.
  for (int c = 0; c < channels; ++c) out[c] = static_cast<std::int16_t>(state[c].sample2);
  for (int c = 0; c < channels; ++c)
    out[channels + c] = static_cast<std::int16_t>(state[c].sample1);
  // Counts single samples, not frames. A 1024-byte stereo block holds 1012 frames, or 2024
  // samples; less the 4 from the header that is 2020 nibbles, exactly the 1010 bytes after the
  // header.
  const int total = format.samples_per_block * channels;
  int at = 2 * channels;
  for (const std::uint8_t* p = in + 7 * channels; at < total; ++p) {
    // The high nibble comes first, and at % channels gives each nibble to the channel whose
    // interleaved slot it fills.
    out[at] = MsNibble(&state[at % channels], *p >> 4);
    ++at;
    if (at < total) {
      out[at] = MsNibble(&state[at % channels], *p & 0x0F);
      ++at;
    }
  }
  return true;
}

struct ImaChannel {
  std::int32_t sample = 0;
  int index = 0;
};

// Builds the change from fractions of the step: an eighth, plus a whole, a half and a quarter for
// bits 4, 2 and 1, with bit 8 as the sign. At index 0 the step is 7, so nibble 7 adds 0 + 7 + 3 +
// 1 = 11 and moves the index to 8.
std::int16_t ImaNibble(ImaChannel* channel, int nibble) {
  static constexpr int kIndexStep[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
  static constexpr std::int32_t kSteps[89] = {
      7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
      25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
      88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
      307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
      1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
      3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
      12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
  const std::int32_t step = kSteps[channel->index];
  std::int32_t delta = step >> 3;
  if (nibble & 4) delta += step;
  if (nibble & 2) delta += step >> 1;
  if (nibble & 1) delta += step >> 2;
  if (nibble & 8) delta = -delta;
  channel->sample = Clamp16(channel->sample + delta);
  // Small nibbles lower the index by 1 and large ones raise it by up to 8. The clamp keeps the
  // next lookup inside the 89 steps.
  channel->index = std::clamp(channel->index + kIndexStep[nibble], 0, 88);
  return static_cast<std::int16_t>(channel->sample);
}

// Header: for each channel its first sample and step index; then, for each
// run of eight samples, four bytes of each channel in turn, low nibble
// first.
bool DecodeImaBlock(AdpcmDecoder* decoder) {
  const AdpcmFormat& format = decoder->format;
  const int channels = format.channels;
  const std::uint8_t* in = decoder->block.data();
  ImaChannel state[8];
  std::int16_t* out = decoder->samples.data();
  for (int c = 0; c < channels; ++c) {
    state[c].sample = Le16s(in + 4 * c);
    // The byte can hold up to 255, so it is capped before it is used as an index.
    state[c].index = std::min<int>(in[4 * c + 2], 88);
    out[c] = static_cast<std::int16_t>(state[c].sample);
  }
  const std::uint8_t* p = in + 4 * channels;
  // Frame 0 came from the header, so run 0 fills frames 1 to 8 and run 1 fills 9 to 16.
  for (int run = 0; 1 + run * 8 < format.samples_per_block; ++run) {
    for (int c = 0; c < channels; ++c) {
      for (int k = 0; k < 8; ++k) {
        const int frame = 1 + run * 8 + k;
        // Two samples share a byte: k = 2 takes the low nibble of p[1] and k = 3 the high one.
        const int nibble = (p[k / 2] >> ((k & 1) * 4)) & 0x0F;
        const std::int16_t sample = ImaNibble(&state[c], nibble);
        if (frame < format.samples_per_block) out[frame * channels + c] = sample;
      }
      p += 4;
    }
  }
  return true;
}

bool DecodeNextBlock(SoundSource* source, AdpcmDecoder* decoder) {
  if (decoder->next_block >= decoder->blocks) return false;
  const std::size_t bytes = decoder->block.size();
  // The offset is worked out from the block number, so it does not matter where the cursor was
  // left.
  source->cursor.position =
      decoder->data_begin + decoder->next_block * static_cast<std::int64_t>(bytes);
  // A truncated block is not decoded at all, so the sound ends with the last complete one.
  if (ReadCursor(&source->cursor, decoder->block.data(), bytes) != bytes) return false;
  // Counted before decoding, so a later read would go past a block that fails to decode.
  ++decoder->next_block;
  const bool decoded =
      decoder->format.tag == kWaveMsAdpcm ? DecodeMsBlock(decoder) : DecodeImaBlock(decoder);
  if (!decoded) return false;
  decoder->frames = decoder->format.samples_per_block;
  decoder->taken = 0;
  return true;
}

}  // namespace

int AdpcmSamplesPerBlock(std::uint32_t tag, int channels, int block_align) {
  if (channels < 1 || block_align <= 0) return 0;
  if (tag == kWaveMsAdpcm) {
    if (channels > 2 || block_align < 7 * channels) return 0;
    // Each byte after the header holds two samples shared among the channels, and the header adds
    // two frames: 256 mono bytes give 249 * 2 + 2 = 500.
    return (block_align - 7 * channels) * 2 / channels + 2;
  }
  if (channels > 8 || block_align < 4 * channels || (block_align - 4 * channels) % (4 * channels)) {
    return 0;
  }
  // Only whole runs are accepted, and the header adds one frame: 1024 stereo bytes give 1016 / 8 *
  // 8 + 1 = 1017.
  return (block_align - 4 * channels) / (4 * channels) * 8 + 1;
}

bool OpenAdpcmBlocks(SoundSource* source, const AdpcmFormat& format, std::int64_t data_begin,
                     std::int64_t data_bytes) {
  // The decode loops are bounded by samples_per_block alone, so it must agree with block_align; a
  // larger value would make them read past the end of the block.
  if (format.rate <= 0 || format.block_align <= 0 ||
      format.samples_per_block !=
          AdpcmSamplesPerBlock(format.tag, format.channels, format.block_align)) {
    return false;
  }
  if (format.tag == kWaveMsAdpcm && format.coefficients.size() < 2) return false;
  auto* decoder = new (std::nothrow) AdpcmDecoder;
  if (decoder == nullptr) return false;
  decoder->format = format;
  decoder->data_begin = data_begin;
  // The division drops a partial block at the end of the data.
  decoder->blocks = data_bytes / format.block_align;
  decoder->block.resize(static_cast<std::size_t>(format.block_align));
  decoder->samples.resize(static_cast<std::size_t>(format.samples_per_block) * format.channels);
  source->adpcm_blocks = true;
  source->decoder = decoder;
  source->spec.format = AUDIO_S16SYS;
  source->spec.channels = format.channels;
  source->spec.rate = format.rate;
  source->total_frames = decoder->blocks * format.samples_per_block;
  return true;
}

int ReadAdpcmBlocks(SoundSource* source, void* out, int frames) {
  auto* decoder = static_cast<AdpcmDecoder*>(source->decoder);
  const int channels = decoder->format.channels;
  auto* to = static_cast<std::int16_t*>(out);
  int done = 0;
  while (done < frames) {
    // A new block is decoded only when the last is used up, since both share one buffer. On
    // failure the frames already copied are still returned.
    if (decoder->taken == decoder->frames && !DecodeNextBlock(source, decoder)) break;
    const int count = std::min(frames - done, decoder->frames - decoder->taken);
    std::memcpy(to + static_cast<std::size_t>(done) * channels,
                decoder->samples.data() + static_cast<std::size_t>(decoder->taken) * channels,
                static_cast<std::size_t>(count) * channels * sizeof(std::int16_t));
    decoder->taken += count;
    done += count;
  }
  return done;
}

void CloseAdpcmBlocks(SoundSource* source) {
  delete static_cast<AdpcmDecoder*>(source->decoder);
  source->decoder = nullptr;
}

#include "platform/sound/sound_format.h"

#include <cstring>

namespace {

std::uint32_t ReadLe16(const std::uint8_t* p) {
  return p[0] | (p[1] << 8);
}

std::uint32_t ReadLe32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool StartsWith(const std::uint8_t* data, std::size_t size, const char* text) {
  std::size_t length = std::strlen(text);
  return size >= length && std::memcmp(data, text, length) == 0;
}

// ---- RIFF WAVE -------------------------------------------------------------

constexpr std::uint32_t kWavePcm = 0x0001;
constexpr std::uint32_t kWaveMsAdpcm = 0x0002;
constexpr std::uint32_t kWaveFloat = 0x0003;
constexpr std::uint32_t kWaveImaAdpcm = 0x0011;
constexpr std::uint32_t kWaveExtensible = 0xFFFE;

// The last 14 bytes of the sub-format GUID of WAVE_FORMAT_EXTENSIBLE; the
// first two hold the format tag.
constexpr std::uint8_t kWaveGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// A rate outside what sound devices play is a damaged header: a few
// kilobytes claiming 1 Hz would decode to hours of sound and gigabytes, one
// claiming megahertz to next to nothing.
constexpr std::uint32_t kLowestRate = 1000;
constexpr std::uint32_t kHighestRate = 768000;

bool IsPlausibleRate(std::uint32_t rate) {
  return rate >= kLowestRate && rate <= kHighestRate;
}

// An ADPCM block size the format allows for the channels, and the samples
// per block the format's extension gives matching it.
bool IsAdpcmLayout(std::uint32_t tag, const std::uint8_t* fmt, std::size_t size) {
  const int channels = static_cast<int>(ReadLe16(fmt + 2));
  const int block_align = static_cast<int>(ReadLe16(fmt + 12));
  int per_block = 0;
  if (tag == kWaveMsAdpcm) {
    if (channels > 2 || block_align < 7 * channels) return false;
    per_block = (block_align - 7 * channels) * 2 / channels + 2;
  } else {
    const int header = 4 * channels;
    if (channels > 8 || block_align < header || (block_align - header) % header != 0) return false;
    per_block = (block_align - header) / header * 8 + 1;
  }
  return size >= 20 && static_cast<int>(ReadLe16(fmt + 18)) == per_block;
}

bool IsPlayableWaveFormat(const std::uint8_t* fmt, std::size_t size) {
  if (size < 16) return false;
  std::uint32_t tag = ReadLe16(fmt);
  if (ReadLe16(fmt + 2) == 0 || !IsPlausibleRate(ReadLe32(fmt + 4))) return false;  // channels
  if (tag == kWaveExtensible) {
    if (size < 40 || std::memcmp(fmt + 26, kWaveGuidTail, sizeof kWaveGuidTail) != 0) {
      return false;
    }
    tag = ReadLe16(fmt + 24);
    return tag == kWavePcm || tag == kWaveFloat;
  }
  if (tag == kWaveMsAdpcm || tag == kWaveImaAdpcm) return IsAdpcmLayout(tag, fmt, size);
  return tag == kWavePcm || tag == kWaveFloat;
}

// A playable "fmt " chunk and, after it, the start of a "data" chunk.
bool IsWave(const std::uint8_t* data, std::size_t size) {
  if (size < 12 || !StartsWith(data, size, "RIFF") || std::memcmp(data + 8, "WAVE", 4) != 0) {
    return false;
  }
  bool format_ok = false;
  std::size_t pos = 12;
  while (size - pos >= 8) {
    const std::uint8_t* chunk = data + pos;
    std::size_t chunk_size = ReadLe32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) return format_ok;
    if (chunk_size > size - pos - 8) return false;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      format_ok = IsPlayableWaveFormat(chunk + 8, chunk_size);
      if (!format_ok) return false;
    }
    pos += 8 + chunk_size + (chunk_size & 1);
    if (pos > size) return false;
  }
  return false;
}

// ---- Ogg -------------------------------------------------------------------

// The first packet of the first page, which names the codec of the stream.
SoundFormat DetectOgg(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kPageHeader = 27;
  constexpr std::uint8_t kFirstPage = 0x02;
  if (size < kPageHeader || !StartsWith(data, size, "OggS") || data[4] != 0 ||
      (data[5] & kFirstPage) == 0) {
    return SoundFormat::kUnknown;
  }
  std::size_t segments = data[26];
  if (size - kPageHeader < segments) return SoundFormat::kUnknown;
  std::size_t packet_size = 0;
  for (std::size_t i = 0; i < segments; ++i) {
    packet_size += data[kPageHeader + i];
    if (data[kPageHeader + i] < 255) break;
  }
  std::size_t start = kPageHeader + segments;
  if (size - start < packet_size) return SoundFormat::kUnknown;
  const std::uint8_t* packet = data + start;
  // Identification headers: 30 bytes for Vorbis (channels at 11, rate at
  // 12), at least 19 for Opus.
  if (packet_size >= 30 && StartsWith(packet, packet_size, "\x01vorbis")) {
    const bool plausible = packet[11] != 0 && IsPlausibleRate(ReadLe32(packet + 12));
    return plausible ? SoundFormat::kOggVorbis : SoundFormat::kUnknown;
  }
  if (packet_size >= 19 && StartsWith(packet, packet_size, "OpusHead")) {
    return SoundFormat::kOggOpus;
  }
  return SoundFormat::kUnknown;
}

// ---- MP3 -------------------------------------------------------------------

struct Mp3Frame {
  int version;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  int sample_rate;
  std::size_t length;  // bytes, header included
};

// A Layer III frame header with a bit rate, a sample rate and no reserved
// field.
bool ParseMp3Header(const std::uint8_t* p, Mp3Frame* frame) {
  constexpr int kMpeg1 = 3;
  constexpr int kLayer3 = 1;
  static constexpr int kKbps[2][16] = {
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},     // MPEG-2, 2.5
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}  // MPEG-1
  };
  static constexpr int kRates[4][3] = {
      {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
  int version = (p[1] >> 3) & 3;
  int layer = (p[1] >> 1) & 3;
  int bitrate_index = p[2] >> 4;
  int rate_index = (p[2] >> 2) & 3;
  int padding = (p[2] >> 1) & 1;
  int emphasis = p[3] & 3;
  if (version == 1 || layer != kLayer3 || rate_index == 3 || emphasis == 2) return false;
  int kbps = kKbps[version == kMpeg1 ? 1 : 0][bitrate_index];
  if (kbps == 0) return false;  // free format or a bad index
  frame->version = version;
  frame->sample_rate = kRates[version][rate_index];
  // Bytes a frame = samples a frame / 8 * bit rate / sample rate.
  int scale = version == kMpeg1 ? 144000 : 72000;
  frame->length = static_cast<std::size_t>(scale * kbps / frame->sample_rate + padding);
  return true;
}

// Skips ID3v2 tags and, after one, any zero padding. Returns the offset of
// the audio, or kNoMp3Frames when a tag runs past the end or is malformed.
std::size_t SkipId3Tags(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kTagHeader = 10;
  constexpr std::uint8_t kFooterFlag = 0x10;
  std::size_t pos = 0;
  bool tagged = false;
  while (size - pos >= kTagHeader && StartsWith(data + pos, size - pos, "ID3")) {
    const std::uint8_t* tag = data + pos;
    if (tag[3] < 2 || tag[3] > 4 || tag[4] == 0xFF) return kNoMp3Frames;
    std::size_t body = 0;
    for (int i = 6; i < 10; ++i) {
      if (tag[i] & 0x80) return kNoMp3Frames;  // sizes are sync-safe
      body = (body << 7) | tag[i];
    }
    std::size_t total = kTagHeader + body + ((tag[5] & kFooterFlag) ? kTagHeader : 0);
    if (total > size - pos) return kNoMp3Frames;
    pos += total;
    tagged = true;
  }
  if (tagged) {
    while (pos < size && data[pos] == 0) ++pos;
  }
  return pos;
}

}  // namespace

std::size_t FindFirstMp3Frame(const std::uint8_t* data, std::size_t size) {
  std::size_t pos = SkipId3Tags(data, size);
  if (pos == kNoMp3Frames || size - pos < 4) return kNoMp3Frames;
  Mp3Frame first;
  Mp3Frame second;
  if (!ParseMp3Header(data + pos, &first)) return kNoMp3Frames;
  std::size_t next = pos + first.length;
  if (next > size || size - next < 4 || !ParseMp3Header(data + next, &second)) {
    return kNoMp3Frames;
  }
  if (second.version != first.version || second.sample_rate != first.sample_rate) {
    return kNoMp3Frames;
  }
  return pos;
}

SoundFormat DetectSoundFormat(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size == 0) return SoundFormat::kUnknown;
  if (IsWave(data, size)) return SoundFormat::kWave;
  SoundFormat ogg = DetectOgg(data, size);
  if (ogg != SoundFormat::kUnknown) return ogg;
  if (FindFirstMp3Frame(data, size) != kNoMp3Frames) return SoundFormat::kMp3;
  return SoundFormat::kUnknown;
}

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
  const int blockAlign = static_cast<int>(ReadLe16(fmt + 12));
  int perBlock = 0;
  if (tag == kWaveMsAdpcm) {
    if (channels > 2 || blockAlign < 7 * channels) return false;
    perBlock = (blockAlign - 7 * channels) * 2 / channels + 2;
  } else {
    const int header = 4 * channels;
    if (channels > 8 || blockAlign < header || (blockAlign - header) % header != 0) return false;
    perBlock = (blockAlign - header) / header * 8 + 1;
  }
  return size >= 20 && static_cast<int>(ReadLe16(fmt + 18)) == perBlock;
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

// Up to n bytes at offset, all of them or none: false when the bytes end
// before them or cannot be read.
bool Fetch(const SoundBytes& bytes, std::uint64_t offset, std::uint8_t* out, std::size_t n) {
  if (offset > bytes.size || bytes.size - offset < n) return false;
  if (n == 0) return true;
  if (bytes.data != nullptr) {
    std::memcpy(out, bytes.data + offset, n);
    return true;
  }
  return bytes.read != nullptr && bytes.read(bytes.context, offset, out, n) == n;
}

// A playable "fmt " chunk and, after it, the start of a "data" chunk.
bool IsWave(const SoundBytes& bytes) {
  const std::uint64_t size = bytes.size;
  std::uint8_t riff[12];
  if (!Fetch(bytes, 0, riff, sizeof riff) || !StartsWith(riff, sizeof riff, "RIFF") ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return false;
  }
  // The longest format chunk the checks read.
  constexpr std::size_t kFormatBytes = 64;
  bool formatOk = false;
  std::uint64_t pos = 12;
  for (int chunks = 0; size - pos >= 8 && chunks < kMostWaveChunks; ++chunks) {
    std::uint8_t chunk[8];
    if (!Fetch(bytes, pos, chunk, sizeof chunk)) return false;
    const std::uint64_t chunkSize = ReadLe32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) return formatOk;
    if (chunkSize > size - pos - 8) return false;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      std::uint8_t fmt[kFormatBytes];
      const std::size_t fetched = chunkSize < kFormatBytes ? chunkSize : kFormatBytes;
      if (!Fetch(bytes, pos + 8, fmt, fetched)) return false;
      formatOk = IsPlayableWaveFormat(fmt, static_cast<std::size_t>(chunkSize));
      if (!formatOk) return false;
    }
    pos += 8 + chunkSize + (chunkSize & 1);
    if (pos > size) return false;
  }
  return false;
}

// ---- Ogg -------------------------------------------------------------------

// The first packet of the first page, which names the codec of the stream.
SoundFormat DetectOgg(const SoundBytes& bytes) {
  constexpr std::size_t kPageHeader = 27;
  constexpr std::uint8_t kFirstPage = 0x02;
  std::uint8_t page[kPageHeader + 255];
  if (!Fetch(bytes, 0, page, kPageHeader) || !StartsWith(page, kPageHeader, "OggS") ||
      page[4] != 0 || (page[5] & kFirstPage) == 0) {
    return SoundFormat::kUnknown;
  }
  const std::size_t segments = page[26];
  if (!Fetch(bytes, kPageHeader, page + kPageHeader, segments)) return SoundFormat::kUnknown;
  std::size_t packetSize = 0;
  for (std::size_t i = 0; i < segments; ++i) {
    packetSize += page[kPageHeader + i];
    if (page[kPageHeader + i] < 255) break;
  }
  const std::uint64_t start = kPageHeader + segments;
  if (bytes.size - start < packetSize) return SoundFormat::kUnknown;
  // Identification headers: 30 bytes for Vorbis (channels at 11, rate at
  // 12), at least 19 for Opus.
  std::uint8_t packet[30];
  const std::size_t fetched = packetSize < sizeof packet ? packetSize : sizeof packet;
  if (!Fetch(bytes, start, packet, fetched)) return SoundFormat::kUnknown;
  if (packetSize >= 30 && StartsWith(packet, fetched, "\x01vorbis")) {
    const bool plausible = packet[11] != 0 && IsPlausibleRate(ReadLe32(packet + 12));
    return plausible ? SoundFormat::kOggVorbis : SoundFormat::kUnknown;
  }
  if (packetSize >= 19 && StartsWith(packet, fetched, "OpusHead")) {
    return SoundFormat::kOggOpus;
  }
  return SoundFormat::kUnknown;
}

// ---- MP3 -------------------------------------------------------------------

struct Mp3Frame {
  int version;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  int sampleRate;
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
  int bitrateIndex = p[2] >> 4;
  int rateIndex = (p[2] >> 2) & 3;
  int padding = (p[2] >> 1) & 1;
  int emphasis = p[3] & 3;
  if (version == 1 || layer != kLayer3 || rateIndex == 3 || emphasis == 2) return false;
  int kbps = kKbps[version == kMpeg1 ? 1 : 0][bitrateIndex];
  if (kbps == 0) return false;  // free format or a bad index
  frame->version = version;
  frame->sampleRate = kRates[version][rateIndex];
  // Bytes a frame = samples a frame / 8 * bit rate / sample rate.
  int scale = version == kMpeg1 ? 144000 : 72000;
  frame->length = static_cast<std::size_t>(scale * kbps / frame->sampleRate + padding);
  return true;
}

constexpr std::uint64_t kNoFrame = ~std::uint64_t{0};

// Skips ID3v2 tags and, after one, any zero padding. Returns the offset of
// the audio, or kNoFrame when a tag runs past the end or is malformed, or
// tags or padding go on past what a file holds before its frames.
std::uint64_t SkipId3Tags(const SoundBytes& bytes) {
  constexpr std::size_t kTagHeader = 10;
  constexpr std::uint8_t kFooterFlag = 0x10;
  const std::uint64_t size = bytes.size;
  std::uint64_t pos = 0;
  int tags = 0;
  std::uint8_t tag[kTagHeader];
  while (size - pos >= kTagHeader && Fetch(bytes, pos, tag, kTagHeader) &&
         StartsWith(tag, kTagHeader, "ID3")) {
    if (tag[3] < 2 || tag[3] > 4 || tag[4] == 0xFF) return kNoFrame;
    std::uint64_t body = 0;
    for (int i = 6; i < 10; ++i) {
      if (tag[i] & 0x80) return kNoFrame;  // sizes are sync-safe
      body = (body << 7) | tag[i];
    }
    const std::uint64_t total = kTagHeader + body + ((tag[5] & kFooterFlag) ? kTagHeader : 0);
    if (total > size - pos) return kNoFrame;
    pos += total;
    if (++tags > kMostId3Tags) return kNoFrame;
  }
  if (tags == 0) return pos;
  const std::uint64_t paddingEnd = pos + kMostMp3Padding;
  std::uint8_t block[4096];
  while (pos < size) {
    if (pos >= paddingEnd) return kNoFrame;
    std::uint64_t ask = size - pos;
    if (ask > sizeof block) ask = sizeof block;
    if (!Fetch(bytes, pos, block, static_cast<std::size_t>(ask))) return kNoFrame;
    std::size_t zeros = 0;
    while (zeros < ask && block[zeros] == 0) ++zeros;
    pos += zeros;
    if (zeros < ask) break;
  }
  return pos;
}

std::uint64_t FindFirstFrame(const SoundBytes& bytes) {
  const std::uint64_t size = bytes.size;
  const std::uint64_t pos = SkipId3Tags(bytes);
  std::uint8_t header[4];
  Mp3Frame first;
  Mp3Frame second;
  if (pos == kNoFrame || !Fetch(bytes, pos, header, 4) || !ParseMp3Header(header, &first)) {
    return kNoFrame;
  }
  const std::uint64_t next = pos + first.length;
  if (next > size || !Fetch(bytes, next, header, 4) || !ParseMp3Header(header, &second)) {
    return kNoFrame;
  }
  if (second.version != first.version || second.sampleRate != first.sampleRate) {
    return kNoFrame;
  }
  return pos;
}

SoundBytes InMemory(const std::uint8_t* data, std::size_t size) {
  SoundBytes bytes;
  bytes.data = data;
  bytes.size = data != nullptr ? size : 0;
  return bytes;
}

}  // namespace

std::size_t FindFirstMp3Frame(const std::uint8_t* data, std::size_t size) {
  const std::uint64_t first = FindFirstFrame(InMemory(data, size));
  return first == kNoFrame ? kNoMp3Frames : static_cast<std::size_t>(first);
}

SoundContent DetectSoundContent(const SoundBytes& bytes) {
  SoundContent content;
  if (bytes.size == 0) return content;
  if (IsWave(bytes)) {
    content.format = SoundFormat::kWave;
    return content;
  }
  content.format = DetectOgg(bytes);
  if (content.format != SoundFormat::kUnknown) return content;
  const std::uint64_t first = FindFirstFrame(bytes);
  if (first != kNoFrame) {
    content.format = SoundFormat::kMp3;
    content.start = static_cast<std::int64_t>(first);
  }
  return content;
}

SoundFormat DetectSoundFormat(const std::uint8_t* data, std::size_t size) {
  return DetectSoundContent(InMemory(data, size)).format;
}

/*
 * Builds the damaged files in memory; writing them out is left to the caller. Most builders copy a
 * good file's bytes, damage the copy and return it with a kind and a name made from StemOf and
 * ExtensionOf, while RandomFiles starts from noise. AbsurdHeaderCopies chooses the format by the
 * first bytes and hands the good file to a builder for that format. Ogg damage meant to reach the
 * decoder must come first and FixOggChecksums last, since that call covers whatever the pages then
 * hold. The random builders draw from the caller's generator, so the order of calls and of draws
 * decides the corpus.
 */
#include "hostile_corpus.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

void PutLe16(Bytes* b, std::size_t at, std::uint32_t v) {
  // A field that would cross the end is left unwritten, so a patch never makes the file longer.
  if (at + 2 > b->size()) return;
  (*b)[at] = static_cast<std::uint8_t>(v);
  (*b)[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutLe32(Bytes* b, std::size_t at, std::uint32_t v) {
  // Each half is checked on its own: with just two bytes left at the offset, the low half is
  // written and the high half dropped.
  PutLe16(b, at, v & 0xFFFF);
  PutLe16(b, at + 2, v >> 16);
}

// Reads without a bounds check, so the caller must know that at + 4 lies within the bytes. The top
// byte is widened before its shift because 0x80 or more shifted by 24 does not fit a signed int.
std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Offset of text in the first limit bytes, or npos.
std::size_t Find(const Bytes& b, const char* text, std::size_t limit) {
  const std::size_t length = std::strlen(text);
  const std::size_t end = std::min(limit, b.size());
  // The length is added to at instead of being subtracted from end, because end is unsigned and
  // would wrap for a file shorter than the text.
  for (std::size_t at = 0; at + length <= end; ++at) {
    if (std::memcmp(b.data() + at, text, length) == 0) return at;
  }
  return std::string::npos;
}

bool StartsWith(const Bytes& b, const char* text) {
  // With the limit equal to the text's length only offset 0 can match; a shorter file gives npos
  // and so false.
  return Find(b, text, std::strlen(text)) == 0;
}

struct Variant {
  const char* what;
  Bytes bytes;
};

std::vector<HostileFile> Named(const std::string& kind, const std::string& name,
                               std::vector<Variant> variants) {
  std::vector<HostileFile> files;
  for (Variant& v : variants) {
    // The variant goes between stem and extension: tone.opus with "channels_0" becomes
    // tone_channels_0.opus. Each what must be unique within its format, or two copies would share
    // a name.
    files.push_back({kind, StemOf(name) + "_" + v.what + ExtensionOf(name), std::move(v.bytes)});
  }
  return files;
}

// ---- RIFF WAVE --------------------------------------------------------------

// Offsets of the "fmt " and "data" chunk headers, npos when missing.
void FindWaveChunks(const Bytes& b, std::size_t* fmt, std::size_t* data) {
  *fmt = *data = std::string::npos;
  // The first chunk follows the 12 bytes of "RIFF", the size and "WAVE".
  std::size_t pos = 12;
  while (pos + 8 <= b.size()) {
    if (std::memcmp(&b[pos], "fmt ", 4) == 0) *fmt = pos;
    if (std::memcmp(&b[pos], "data", 4) == 0) {
      *data = pos;
      // The walk ends at the data chunk, so a fmt chunk placed after it counts as missing.
      return;
    }
    const std::uint32_t size = Le32(b, pos + 4);
    // Chunks start at even offsets: a body of 5 bytes takes 8 + 5 + 1 = 14 bytes with its header
    // and pad byte.
    pos += 8 + size + (size & 1);
  }
}

std::vector<Variant> AbsurdWave(const Bytes& good) {
  std::size_t fmt = 0, data = 0;
  FindWaveChunks(good, &fmt, &data);
  // Without both chunks the offsets in the table below would be meaningless, so there are no
  // variants at all.
  if (fmt == std::string::npos || data == std::string::npos) return {};
  const std::size_t f = fmt + 8;  // the fmt body
  struct Field {
    const char* what;
    // Counted from the start of the file, unlike the offset in HeaderField.
    std::size_t at;
    int width;
    std::uint32_t value;
    bool inFmt;  // only where the fmt chunk is long enough to hold it
  } fields[] = {
      {"riff_size_max", 4, 4, 0xFFFFFFFF, false},
      {"riff_size_zero", 4, 4, 0, false},
      {"data_size_max", data + 4, 4, 0xFFFFFFFF, false},
      {"data_size_2g", data + 4, 4, 0x80000000, false},
      {"data_size_odd", data + 4, 4, 0x7FFFFFFF, false},
      {"fmt_size_max", fmt + 4, 4, 0xFFFFFFFF, false},
      {"fmt_size_8", fmt + 4, 4, 8, false},
      {"channels_0", f + 2, 2, 0, true},
      {"channels_3", f + 2, 2, 3, true},
      {"channels_255", f + 2, 2, 255, true},
      {"channels_65535", f + 2, 2, 65535, true},
      {"rate_1", f + 4, 4, 1, true},
      {"rate_8", f + 4, 4, 8, true},
      {"rate_max", f + 4, 4, 0xFFFFFFFF, true},
      {"rate_2g", f + 4, 4, 0x7FFFFFFF, true},
      {"rate_lowest", f + 4, 4, 1000, true},  // the extremes a device may play
      {"rate_highest", f + 4, 4, 768000, true},
      {"byte_rate_0", f + 8, 4, 0, true},
      {"block_align_0", f + 12, 2, 0, true},
      {"block_align_1", f + 12, 2, 1, true},
      {"block_align_max", f + 12, 2, 0xFFFF, true},
      {"bits_0", f + 14, 2, 0, true},
      {"bits_1", f + 14, 2, 1, true},
      {"bits_7", f + 14, 2, 7, true},
      {"bits_64", f + 14, 2, 64, true},
      {"bits_max", f + 14, 2, 0xFFFF, true},
      // ADPCM: the frames of a block and the coefficient count.
      {"extra_size_max", f + 16, 2, 0xFFFF, true},
      {"block_frames_0", f + 18, 2, 0, true},
      {"block_frames_max", f + 18, 2, 0xFFFF, true},
      {"coefficients_max", f + 20, 2, 0xFFFF, true},
  };
  const std::uint32_t fmtSize = Le32(good, fmt + 4);
  std::vector<Variant> variants;
  for (const Field& field : fields) {
    // Keeps a patch from spilling into the next chunk. With a 16-byte fmt body, bits_0 ends at f +
    // 16 and stays, while extra_size_max would end at f + 18 and is left out.
    if (field.inFmt && field.at + field.width > f + fmtSize) continue;
    // A fresh copy for each field, so that one absurd value is tested at a time.
    Bytes b = good;
    if (field.width == 2) PutLe16(&b, field.at, field.value);
    if (field.width == 4) PutLe32(&b, field.at, field.value);
    variants.push_back({field.what, std::move(b)});
  }
  return variants;
}

// ---- Ogg --------------------------------------------------------------------

std::uint32_t OggCrc(const std::uint8_t* data, std::size_t size) {
  // Filled on the first call and kept: entry i is the remainder of the single byte i, worked out
  // bit by bit from the top.
  static std::uint32_t table[256];
  static bool made = false;
  if (!made) {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i << 24;
      for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      table[i] = r;
    }
    made = true;
  }
  // Ogg's variant of CRC-32 starts at zero, takes the highest bit first and does not invert the
  // result, so the common zlib CRC gives other values.
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) & 0xFF) ^ data[i]];
  return crc;
}

// Start offsets of the whole pages, in order.
std::vector<std::size_t> OggPages(const Bytes& b) {
  std::vector<std::size_t> pages;
  std::size_t pos = 0;
  // The fixed part of a page header is 27 bytes. The walk ends at the first place without "OggS",
  // so pages behind a broken one are not listed.
  while (pos + 27 <= b.size() && std::memcmp(&b[pos], "OggS", 4) == 0) {
    const std::size_t segments = b[pos + 26];
    // The segment table must be whole before its entries are read.
    if (pos + 27 + segments > b.size()) break;
    std::size_t length = 27 + segments;
    // The body's length is the sum of the segment table: two segments of 255 and 10 make a page of
    // 27 + 2 + 265 = 294 bytes.
    for (std::size_t i = 0; i < segments; ++i) length += b[pos + 27 + i];
    // A page whose body is cut off is not listed, and so FixOggChecksums leaves it as it is.
    if (pos + length > b.size()) break;
    pages.push_back(pos);
    pos += length;
  }
  return pages;
}

// A field of a codec's first header, set to a value: its offset from the
// header's start, its width in bytes (little-endian).
struct HeaderField {
  const char* what;
  std::size_t at;
  int width;
  std::uint32_t value;
};

// The one-byte write has no bounds check, unlike the wider ones: the header must reach as far as
// the field.
void PutField(Bytes* b, std::size_t header, const HeaderField& field) {
  const std::size_t at = header + field.at;
  if (field.width == 1) (*b)[at] = static_cast<std::uint8_t>(field.value);
  if (field.width == 2) PutLe16(b, at, field.value);
  if (field.width == 4) PutLe32(b, at, field.value);
}

std::vector<Variant> AbsurdOgg(const Bytes& good) {
  std::vector<Variant> variants;
  const std::vector<std::size_t> pages = OggPages(good);
  if (pages.empty()) return variants;
  // The checksum covers the page header and body, so it is made right after the patch; otherwise a
  // decoder would drop the page before looking at the absurd value. The patches keep the file's
  // length, so offsets found in the good file hold for the copies.
  auto patched = [&](const char* what, auto&& patch) {
    Bytes b = good;
    patch(&b);
    FixOggChecksums(&b);
    variants.push_back({what, std::move(b)});
  };
  // The position of the last page: the length of the stream, in frames.
  const std::size_t last = pages.back();
  // All bits set is -1 as a signed number, which in Ogg means that no packet ends on this page.
  patched("last_granule_max",
          [&](Bytes* b) { std::fill(&(*b)[last + 6], &(*b)[last + 14], 0xFF); });
  // Only byte 6 of the little-endian position is set, giving 0x7F shifted left by 48, about
  // 3.6e16: a huge length that is still positive.
  patched("last_granule_huge", [&](Bytes* b) {
    std::fill(&(*b)[last + 6], &(*b)[last + 14], 0x00);
    (*b)[last + 12] = 0x7F;
  });
  patched("first_granule_max", [&](Bytes* b) { std::fill(&(*b)[6], &(*b)[14], 0xFF); });
  // Only the second page gets another serial; the pages after it go back to the first. A file of
  // one page comes out unchanged.
  patched("stream_serial_changes", [&](Bytes* b) {
    if (pages.size() > 1) (*b)[pages[1] + 14] ^= 0x55;
  });
  patched("page_sequence_jumps", [&](Bytes* b) {
    if (pages.size() > 2) PutLe32(b, pages[2] + 18, 0xFFFFFFF0);
  });

  // The identification header opens the first page, so 64 bytes are enough to find it and a chance
  // match deep in the audio is not taken.
  const std::size_t vorbis = Find(good, "\x01vorbis", 64);
  if (vorbis != std::string::npos) {
    // The block sizes are two powers of two in one byte, the short one in the low half. 0x8B
    // therefore claims short blocks of 2048 and long ones of 256, the wrong way round.
    const HeaderField fields[] = {
        {"vorbis_version_1", 7, 4, 1},
        {"channels_0", 11, 1, 0},
        {"channels_255", 11, 1, 255},
        {"rate_0", 12, 4, 0},
        {"rate_1", 12, 4, 1},
        {"rate_max", 12, 4, 0xFFFFFFFF},
        {"rate_lowest", 12, 4, 1000},
        {"rate_highest", 12, 4, 768000},
        {"blocksizes_0", 28, 1, 0x00},
        {"blocksizes_max", 28, 1, 0xFF},
        {"blocksizes_swapped", 28, 1, 0x8B},
        {"framing_0", 29, 1, 0},
    };
    for (const HeaderField& field : fields) {
      patched(field.what, [&](Bytes* b) { PutField(b, vorbis, field); });
    }
  }
  const std::size_t opus = Find(good, "OpusHead", 64);
  if (opus != std::string::npos) {
    // The gain is a signed number in 1/256 dB, so 0x7FFF asks for almost +128 dB and 0x8000 for
    // -128 dB.
    const HeaderField fields[] = {
        {"opus_version_255", 8, 1, 255},
        {"channels_0", 9, 1, 0},
        {"channels_3", 9, 1, 3},
        {"channels_255", 9, 1, 255},
        {"pre_skip_max", 10, 2, 0xFFFF},
        {"input_rate_0", 12, 4, 0},
        {"input_rate_max", 12, 4, 0xFFFFFFFF},
        {"gain_max", 16, 2, 0x7FFF},
        {"gain_min", 16, 2, 0x8000},
        {"mapping_family_1", 18, 1, 1},
        {"mapping_family_255", 18, 1, 255},
    };
    for (const HeaderField& field : fields) {
      patched(field.what, [&](Bytes* b) { PutField(b, opus, field); });
    }
  }
  return variants;
}

// ---- MP3 --------------------------------------------------------------------

std::vector<Variant> AbsurdMp3(const Bytes& good) {
  std::vector<Variant> variants;
  auto patched = [&](const char* what, auto&& patch) {
    Bytes b = good;
    patch(&b);
    variants.push_back({what, std::move(b)});
  };
  // Where the first MPEG frame should start: 0, or just past the ID3 tag. The tag size holds 7
  // bits per byte, so the bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257 and the frame starts at 267.
  std::size_t frame = 0;
  if (StartsWith(good, "ID3") && good.size() >= 10) {
    frame = 10 + ((good[6] << 21) | (good[7] << 14) | (good[8] << 7) | good[9]);
    // Sync-safe sizes: the largest a tag can claim, one byte past the end,
    // and a size whose high bits are set (not sync-safe at all).
    patched("tag_size_max", [](Bytes* b) { std::fill(&(*b)[6], &(*b)[10], 0x7F); });
    // In a file of 5000 bytes the tag claims 4991 bytes after its 10-byte header, stored as 0, 0,
    // 38, 127.
    patched("tag_size_past_end", [](Bytes* b) {
      const std::size_t body = b->size() - 10 + 1;
      (*b)[6] = (body >> 21) & 0x7F;
      (*b)[7] = (body >> 14) & 0x7F;
      (*b)[8] = (body >> 7) & 0x7F;
      (*b)[9] = body & 0x7F;
    });
    patched("tag_size_not_syncsafe", [](Bytes* b) { std::fill(&(*b)[6], &(*b)[10], 0xFF); });
    patched("tag_version_255", [](Bytes* b) { (*b)[3] = 0xFF; });
    // The first frame inside the tag starts at 10 with a four-letter name, and its size follows at
    // 14.
    patched("tag_frame_size_max", [](Bytes* b) {
      if (b->size() > 18) std::fill(&(*b)[14], &(*b)[18], 0xFF);
    });
  }
  // Without a frame at the expected place the variants of the tag, if there was one, are still
  // returned.
  if (frame + 4 > good.size() || good[frame] != 0xFF) return variants;
  // The upper half of the third header byte is the bitrate index: 15 is forbidden and 0 means free
  // format. A byte of 0x90 becomes 0xF0 here and 0x00 in the next variant.
  patched("bitrate_bad", [&](Bytes* b) { (*b)[frame + 2] |= 0xF0; });
  patched("bitrate_free", [&](Bytes* b) { (*b)[frame + 2] &= 0x0F; });
  patched("rate_reserved", [&](Bytes* b) { (*b)[frame + 2] |= 0x0C; });
  patched("layer_1", [&](Bytes* b) { (*b)[frame + 1] |= 0x06; });
  // The two version bits become 01, the reserved value, and the others stay: 0xFB turns into 0xEB.
  patched("version_reserved",
          [&](Bytes* b) { (*b)[frame + 1] = ((*b)[frame + 1] & ~0x18) | 0x08; });
  // Goes byte by byte instead of following frame lengths, so chance sync patterns inside the audio
  // are garbled too. Flipping the upper half turns a bitrate byte of 0x90 into 0x60.
  patched("every_frame_header_garbled", [&](Bytes* b) {
    for (std::size_t at = frame; at + 4 <= b->size(); ++at) {
      if ((*b)[at] == 0xFF && ((*b)[at + 1] & 0xE0) == 0xE0) (*b)[at + 2] ^= 0xF0;
    }
  });
  // The 36 bytes after the frame header cover the side information, which takes at most 32 bytes,
  // and a 2-byte checksum where there is one.
  patched("side_info_max", [&](Bytes* b) {
    if (frame + 40 <= b->size()) std::fill(&(*b)[frame + 4], &(*b)[frame + 40], 0xFF);
  });
  return variants;
}

}  // namespace

// Only the last dot counts, so "a.b.wav" gives "a.b"; a name without one is all stem. Expects a
// bare file name, since a dot in a folder name would count too.
std::string StemOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ExtensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::vector<HostileFile> TruncatedCopies(const std::string& name, const Bytes& good) {
  // Every header boundary of the formats (RIFF 12, fmt 20-60, the data
  // chunk header near 44, the Ogg page header 27/28, the identification
  // packets near 58, ID3 10), then spread through the file.
  std::set<std::size_t> cuts = {1,  2,  3,  4,  7,  8,  11, 12,  16,  20,  24,  27,   28,
                                35, 36, 40, 44, 45, 58, 64, 100, 200, 417, 512, 1024, 4096};
  const std::size_t size = good.size();
  // The set drops repeats, so every name is unique: for 4096 bytes the first two eighths, 512 and
  // 1024, are already in the list.
  for (std::size_t part = 1; part < 8; ++part) cuts.insert(size * part / 8);
  cuts.insert(size - 1);
  std::vector<HostileFile> files;
  for (std::size_t cut : cuts) {
    // Leaves out cuts that would give an empty or a whole file. For an empty input size - 1 wraps
    // to a huge number, which is dropped here as well.
    if (cut == 0 || cut >= size) continue;
    files.push_back({"truncated", StemOf(name) + "_cut" + std::to_string(cut) + ExtensionOf(name),
                     Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))});
  }
  return files;
}

std::vector<HostileFile> BrokenPastHeadCopies(const std::string& name, const Bytes& good,
                                              std::mt19937* random) {
  std::vector<HostileFile> files;
  const std::size_t size = good.size();
  const std::string stem = StemOf(name);
  const std::string extension = ExtensionOf(name);
  auto add = [&](const std::string& what, Bytes bytes) {
    files.push_back({"past the head", stem + "_" + what + extension, std::move(bytes)});
  };
  // The test counts on six files per source: three cuts here, two with noise and one zeroed.
  for (std::size_t percent : {40, 60, 85}) {
    add("cut" + std::to_string(percent),
        Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size * percent / 100)));
  }
  const bool ogg = StartsWith(good, "OggS");
  for (std::size_t percent : {55, 80}) {
    Bytes b = good;
    const std::size_t at = size * percent / 100;
    for (std::size_t i = at; i < std::min(size, at + 64); ++i) {
      b[i] = static_cast<std::uint8_t>((*random)());
    }
    // Once with the damage caught by Ogg's page checksum, once past it.
    if (ogg && percent == 80) FixOggChecksums(&b);
    add("noise" + std::to_string(percent), std::move(b));
  }
  // The length stays the same, so the sizes in the header still hold while the audio behind them
  // is gone. Ogg pages in the second half lose their headers too.
  Bytes zeroed = good;
  std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(size / 2), zeroed.end(), 0);
  add("zeroed_half", std::move(zeroed));
  return files;
}

std::vector<HostileFile> BitFlippedCopies(const std::string& name, const Bytes& good, int count,
                                          std::mt19937* random) {
  std::vector<HostileFile> files;
  const bool ogg = StartsWith(good, "OggS");
  for (int i = 0; i < count; ++i) {
    Bytes b = good;
    // Even copies are damaged in the first 256 bytes, odd ones anywhere. The span is a divisor
    // below, so the good file must not be empty.
    const std::size_t span = i % 2 == 0 ? std::min<std::size_t>(256, b.size()) : b.size();
    // Two flips may hit the same bit and undo each other, so this is the most that can differ.
    const int flips = 1 + static_cast<int>((*random)() % 16);
    for (int f = 0; f < flips; ++f)
      b[(*random)() % span] ^= static_cast<std::uint8_t>(1u << ((*random)() % 8));
    // Together with the span this repeats every four copies: 0 is head and fixed, 1 anywhere and
    // fixed, 2 head and unfixed, 3 anywhere and unfixed.
    const bool fixed = ogg && i % 4 < 2;
    if (fixed) FixOggChecksums(&b);
    files.push_back(
        {"bit-flipped",
         StemOf(name) + "_flip" + std::to_string(i) + (fixed ? "_crc" : "") + ExtensionOf(name),
         std::move(b)});
  }
  return files;
}

std::vector<HostileFile> AbsurdHeaderCopies(const std::string& name, const Bytes& good) {
  if (StartsWith(good, "RIFF")) return Named("absurd header", name, AbsurdWave(good));
  if (StartsWith(good, "OggS")) return Named("absurd header", name, AbsurdOgg(good));
  // Everything that is neither RIFF nor Ogg is taken for an MP3; if it has no tag and no frame at
  // its start, the list is empty.
  return Named("absurd header", name, AbsurdMp3(good));
}

std::vector<HostileFile> RandomFiles(std::mt19937* random) {
  const struct {
    const char* what;
    const char* start;
    // Given by hand because the starts contain zero bytes, where strlen would stop. For ogg_vorbis
    // it is 28 bytes of page header and 7 of the packet, 35 in all.
    std::size_t startLength;
    std::size_t size;
  } shapes[] = {
      {"one_byte", "", 0, 1},
      {"short", "", 0, 100},
      {"page", "", 0, 4096},
      {"long", "", 0, 65536},
      {"riff", "RIFF\xff\xff\xff\x7fWAVE", 12, 4096},
      {"riff_fmt", "RIFF\x24\x10\x00\x00WAVEfmt \x10\x00\x00\x00", 20, 4096},
      {"ogg", "OggS\x00\x02", 6, 4096},
      {"ogg_vorbis", "OggS\x00\x02\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01\x1e\x01vorbis", 35,
       4096},
      {"ogg_opus", "OggS\x00\x02\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x01\x13OpusHead", 36,
       4096},
      {"id3", "ID3\x03\x00\x00\x00\x00\x00\x10", 10, 4096},
      {"mp3_frame", "\xff\xfb\x90\x64", 4, 4096},
      {"mp3_frames", "\xff\xfb\x90\x64", 4, 65536},
  };
  std::vector<HostileFile> files;
  for (const auto& shape : shapes) {
    Bytes b(shape.size);
    // The noise fills the whole file before the start is copied over it, so each shape draws as
    // many numbers as it has bytes, whatever its header.
    for (std::uint8_t& byte : b) byte = static_cast<std::uint8_t>((*random)());
    std::memcpy(b.data(), shape.start, shape.startLength);
    if (std::string(shape.what) == "mp3_frames") {
      // Frame headers every 417 bytes (128 kb/s at 44.1 kHz), noise between.
      for (std::size_t at = 0; at + 4 <= b.size(); at += 417) std::memcpy(&b[at], shape.start, 4);
    }
    // The tests tell the two kinds apart by this text. All are named .wav, even those that start
    // like Ogg or MP3.
    files.push_back({shape.startLength == 0 ? "random bytes" : "random behind a header",
                     std::string("random_") + shape.what + ".wav", std::move(b)});
  }
  return files;
}

void FixOggChecksums(Bytes* bytes) {
  // The pages are listed before anything is written. That holds because only the four checksum
  // bytes change, never a page's mark or its lengths.
  for (std::size_t page : OggPages(*bytes)) {
    std::size_t length = 27 + (*bytes)[page + 26];
    for (std::size_t i = 0; i < (*bytes)[page + 26]; ++i) length += (*bytes)[page + 27 + i];
    // The checksum is defined over the page with its own field at zero, so the old value must be
    // cleared before the sum is taken.
    PutLe32(bytes, page + 22, 0);
    PutLe32(bytes, page + 22, OggCrc(&(*bytes)[page], length));
  }
}

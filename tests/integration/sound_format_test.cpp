// The content check that decides which bytes may reach a decoder.
#include "platform/sound/sound_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the left side by value and appends to that copy, so the shared frames and chunks the tests
// join are left as they were.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A literal passed here ends at its first zero byte, so zero bytes inside a file have to come from
// Zeros or a Bytes list.
Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}
Bytes Zeros(std::size_t count) {
  return Bytes(count, 0);
}
// Keeps just the low 16 bits, which lets Le32 pass its value unmasked for the low half.
Bytes Le16(std::uint32_t v) {
  return {std::uint8_t(v), std::uint8_t(v >> 8)};
}
Bytes Le32(std::uint32_t v) {
  return Le16(v) + Le16(v >> 16);
}

// The input must not be empty. Four calls in a row take off the 4-byte extension of an IMA ADPCM
// "fmt " body and leave the plain 16 bytes.
Bytes DropLast(Bytes bytes) {
  bytes.pop_back();
  return bytes;
}

Bytes Chunk(const char* id, const Bytes& body) {
  // The size field counts the body alone, without the pad byte added below. Zeros(5) is stored
  // with size 5 but takes 4 + 4 + 5 + 1 = 14 bytes, so a reader that forgets the pad looks for the
  // next chunk one byte early.
  Bytes chunk = Text(id) + Le32(static_cast<std::uint32_t>(body.size())) + body;
  if (body.size() % 2) chunk.push_back(0);
  return chunk;
}

Bytes Riff(const char* form, const Bytes& chunks) {
  // The RIFF size covers the form name, hence the 4, and the chunks, but not the 8 bytes before
  // it. A 24-byte "fmt " chunk and a 16-byte "data" chunk give 44.
  return Text("RIFF") + Le32(static_cast<std::uint32_t>(4 + chunks.size())) + Text(form) + chunks;
}

// A "fmt " body: 16 bits, by default stereo at 48 kHz.
Bytes Fmt(std::uint16_t tag, std::uint16_t channels = 2, std::uint32_t rate = 48000) {
  // Byte rate and block size are those of 16-bit stereo whatever the channel count, so a case
  // varies just the tag, channels or rate it names. The product wraps at 32 bits for the largest
  // rates: 0xFFFFFFFF is stored with a byte rate of 0xFFFFFFFC.
  return Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * 4) + Le16(4) + Le16(16);
}

// An ADPCM "fmt " body at 8 kHz with the extension's samples per block
// (and, for MS-ADPCM, its seven predictor pairs).
Bytes AdpcmFmt(std::uint16_t tag, std::uint16_t channels, std::uint16_t blockAlign,
               std::uint16_t perBlock) {
  // The samples per block must agree with the block size. MS-ADPCM has a 7-byte header and 2
  // samples in it per channel: 512 bytes of stereo hold (512 - 14) + 2 = 500. IMA has a 4-byte
  // header and 1 sample per channel: (512 - 8) + 1 = 505. In mono, 256 bytes hold 2 * 249 + 2 =
  // 500 and 2 * 252 + 1 = 505.
  Bytes fmt = Le16(tag) + Le16(channels) + Le32(8000) + Le32(4000) + Le16(blockAlign) + Le16(4);
  if (tag == 0x0011) return fmt + Le16(2) + Le16(perBlock);
  // The extension size of 32 is what follows it: 2 bytes of samples per block, 2 for the pair
  // count and 7 pairs of 4 bytes.
  return fmt + Le16(32) + Le16(perBlock) + Le16(7) + Zeros(28);
}

// The extension's 22 bytes are 2 for the valid bits, 4 for the speaker mask and 16 for the GUID,
// whose first two bytes are sub_tag. Changing guid_last makes the GUID a foreign one while its tag
// still reads as PCM.
Bytes Extensible(std::uint16_t sub_tag, std::uint8_t guid_last) {
  Bytes guid_tail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                     0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, guid_last};
  return Fmt(0xFFFE) + Le16(22) + Le16(16) + Le32(3) + Le16(sub_tag) + guid_tail;
}

Bytes Wave(const Bytes& fmt) {
  return Riff("WAVE", Chunk("fmt ", fmt) + Chunk("data", Zeros(8)));
}

// A first Ogg page (or, with header_type 0, a later one) holding one packet.
Bytes OggPage(const Bytes& packet, std::uint8_t header_type = 0x02) {
  // The header is 28 bytes: 4 + 1 + 1 + 20, a segment count of 1 and that segment's length. One
  // segment can end a packet of at most 254 bytes, because a length of 255 says that the packet
  // goes on in another segment.
  return Text("OggS") + Bytes{0, header_type} + Zeros(20) +
         Bytes{1, static_cast<std::uint8_t>(packet.size())} + packet;
}

// Version 0, channels, rate, three bit rates, block sizes, framing bit.
Bytes VorbisId(std::uint8_t channels = 2, std::uint32_t rate = 48000) {
  // The packet is 7 + 4 + 1 + 4 + 12 + 2 = 30 bytes long. In 0xB8 each half is a power of two,
  // giving block sizes of 256 and 2048.
  return Text("\x01vorbis") + Zeros(4) + Bytes{channels} + Le32(rate) + Zeros(12) +
         Bytes{0xB8, 0x01};
}
Bytes OpusHead() {
  // The shortest Opus header, 8 + 2 + 9 = 19 bytes: version 1, two channels and the remaining
  // fields zero.
  return Text("OpusHead") + Bytes{1, 2} + Zeros(9);
}

// An MPEG audio frame: a header and a silent body, length bytes in all.
Bytes Frame(std::uint8_t b1, std::uint8_t b2, std::size_t length) {
  // The length includes the 4 header bytes and must not be below 4, or the unsigned subtraction
  // wraps. It is not checked against the header, so a caller has to pass the length that the bit
  // rate, sample rate and padding imply.
  return Bytes{0xFF, b1, b2, 0x00} + Zeros(length - 4);
}

// Layer III frames and their lengths.
const Bytes kMpeg1 = Frame(0xFB, 0x90, 417);     // 128 kbit/s, 44.1 kHz
// An MPEG-1 Layer III frame is 144 * bit rate / sample rate bytes, rounded down: 144 * 128000 /
// 44100 gives 417, and the padding bit adds one.
const Bytes kMpeg1Pad = Frame(0xFB, 0x92, 418);  // the same, padded
// Same bit rate as kMpeg1 but 48 kHz, 144 * 128000 / 48000 = 384, for a stream whose sample rate
// changes between frames.
const Bytes kMpeg1At48k = Frame(0xFB, 0x94, 384);
// The lower sample rates of MPEG-2 and 2.5 have half the samples in a frame, so the factor is 72:
// 72 * 64000 / 22050 gives 208, and 72 * 32000 / 8000 gives 288 below.
const Bytes kMpeg2 = Frame(0xF3, 0x80, 208);   // 64 kbit/s, 22.05 kHz
const Bytes kMpeg25 = Frame(0xE3, 0x48, 288);  // 32 kbit/s, 8 kHz

Bytes Id3(const Bytes& body) {
  // An ID3 size is four bytes of 7 bits each. Just the last is filled in here, so the body must
  // stay below 128 bytes. It leaves out the 10-byte header: a 20-byte body makes a 30-byte tag.
  return Text("ID3") + Bytes{3, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(body.size())} + body;
}

struct FormatCase {
  // Also the suffix of the test's name, so it must be unique in the table and hold just letters,
  // digits and underscores.
  const char* name;
  Bytes bytes;
  SoundFormat format;
};

// Found by GoogleTest through the argument's type; a failure then shows the case's name in place
// of a dump of the object.
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.name;
}

class SoundFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(SoundFormatTest, RecognisesOnlyPlayableContent) {
  const FormatCase& c = GetParam();
  // The empty case passes a size of 0 and a pointer that may be null, which the check has to
  // accept.
  EXPECT_EQ(DetectSoundFormat(c.bytes.data(), c.bytes.size()), c.format);
}

// Many refused entries sit one detail away from an accepted one. The IMA block of 514 bytes states
// a matching 507 samples, but its 506 bytes after the headers are not whole 4-byte words for both
// channels. The early MP3 frame starts at 416 where the first frame's length says 417. The ID3 tag
// past the end claims 127 * 128 + 127 = 16383 bytes, and the size byte 0x80 has the top bit that a
// sync-safe size keeps clear.
const FormatCase kFormatCases[] = {
    {"wave_pcm", Wave(Fmt(0x0001)), SoundFormat::kWave},
    {"wave_float", Wave(Fmt(0x0003)), SoundFormat::kWave},
    {"wave_ms_adpcm", Wave(AdpcmFmt(0x0002, 2, 512, 500)), SoundFormat::kWave},
    {"wave_ima_adpcm", Wave(AdpcmFmt(0x0011, 2, 512, 505)), SoundFormat::kWave},
    {"wave_ima_adpcm_no_extension",
     Wave(DropLast(DropLast(DropLast(DropLast(AdpcmFmt(0x0011, 1, 256, 505)))))),
     SoundFormat::kUnknown},
    {"wave_ms_adpcm_no_extension", Wave(Fmt(0x0002, 1)), SoundFormat::kUnknown},
    {"wave_ms_adpcm_three_channels", Wave(AdpcmFmt(0x0002, 3, 1024, 0)), SoundFormat::kUnknown},
    {"wave_ms_adpcm_block_below_header", Wave(AdpcmFmt(0x0002, 1, 6, 0)), SoundFormat::kUnknown},
    {"wave_ms_adpcm_samples_per_block_wrong", Wave(AdpcmFmt(0x0002, 1, 256, 501)),
     SoundFormat::kUnknown},
    {"wave_ima_adpcm_block_off_a_word", Wave(AdpcmFmt(0x0011, 2, 514, 507)), SoundFormat::kUnknown},
    {"wave_ima_adpcm_block_below_header", Wave(AdpcmFmt(0x0011, 1, 3, 0)), SoundFormat::kUnknown},
    {"wave_ima_adpcm_samples_per_block_wrong", Wave(AdpcmFmt(0x0011, 1, 256, 500)),
     SoundFormat::kUnknown},
    {"wave_extensible_pcm", Wave(Extensible(0x0001, 0x71)), SoundFormat::kWave},
    {"wave_extensible_float", Wave(Extensible(0x0003, 0x71)), SoundFormat::kWave},
    {"wave_extensible_foreign_guid", Wave(Extensible(0x0001, 0x72)), SoundFormat::kUnknown},
    {"wave_extensible_alaw", Wave(Extensible(0x0006, 0x71)), SoundFormat::kUnknown},
    {"wave_alaw", Wave(Fmt(0x0006)), SoundFormat::kUnknown},
    {"wave_mulaw", Wave(Fmt(0x0007)), SoundFormat::kUnknown},
    {"wave_holding_mp3", Wave(Fmt(0x0055)), SoundFormat::kUnknown},
    {"wave_no_channels", Wave(Fmt(0x0001, 0)), SoundFormat::kUnknown},
    {"wave_lowest_rate", Wave(Fmt(0x0001, 2, 1000)), SoundFormat::kWave},
    {"wave_highest_rate", Wave(Fmt(0x0001, 2, 768000)), SoundFormat::kWave},
    {"wave_rate_1_hz", Wave(Fmt(0x0001, 2, 1)), SoundFormat::kUnknown},
    {"wave_rate_below_lowest", Wave(Fmt(0x0011, 2, 999)), SoundFormat::kUnknown},
    {"wave_rate_above_highest", Wave(Fmt(0x0003, 2, 768001)), SoundFormat::kUnknown},
    {"wave_rate_4_mhz", Wave(Fmt(0x0011, 2, 0x0040BB80)), SoundFormat::kUnknown},
    {"wave_rate_max", Wave(Fmt(0x0001, 2, 0xFFFFFFFF)), SoundFormat::kUnknown},
    {"wave_short_fmt", Riff("WAVE", Chunk("fmt ", Zeros(14)) + Chunk("data", Zeros(4))),
     SoundFormat::kUnknown},
    {"wave_odd_list_before_fmt",
     Riff("WAVE", Chunk("LIST", Zeros(5)) + Chunk("fmt ", Fmt(1)) + Chunk("data", Zeros(4))),
     SoundFormat::kWave},
    {"wave_without_data", Riff("WAVE", Chunk("fmt ", Fmt(1))), SoundFormat::kUnknown},
    {"wave_data_before_fmt", Riff("WAVE", Chunk("data", Zeros(4)) + Chunk("fmt ", Fmt(1))),
     SoundFormat::kUnknown},
    {"wave_chunk_past_end",
     Riff("WAVE", Text("fmt ") + Le32(1000) + Fmt(1) + Chunk("data", Zeros(4))),
     SoundFormat::kUnknown},
    {"riff_avi", Riff("AVI ", Chunk("fmt ", Fmt(1)) + Chunk("data", Zeros(4))),
     SoundFormat::kUnknown},
    {"aiff", Text("FORM") + Le32(4) + Text("AIFF"), SoundFormat::kUnknown},

    {"ogg_vorbis", OggPage(VorbisId()), SoundFormat::kOggVorbis},
    {"ogg_vorbis_mono_lowest_rate", OggPage(VorbisId(1, 1000)), SoundFormat::kOggVorbis},
    {"ogg_vorbis_no_channels", OggPage(VorbisId(0)), SoundFormat::kUnknown},
    {"ogg_vorbis_rate_1_hz", OggPage(VorbisId(2, 1)), SoundFormat::kUnknown},
    {"ogg_vorbis_rate_max", OggPage(VorbisId(2, 0xFFFFFFFF)), SoundFormat::kUnknown},
    {"ogg_opus", OggPage(OpusHead()), SoundFormat::kOggOpus},
    {"ogg_flac", OggPage(Bytes{0x7F} + Text("FLAC") + Zeros(30)), SoundFormat::kUnknown},
    {"ogg_speex", OggPage(Text("Speex   ") + Zeros(72)), SoundFormat::kUnknown},
    {"ogg_vorbis_not_first_page", OggPage(VorbisId(), 0x00), SoundFormat::kUnknown},
    {"ogg_short_vorbis_header", OggPage(Text("\x01vorbis") + Zeros(4)), SoundFormat::kUnknown},
    {"ogg_packet_past_end", DropLast(OggPage(VorbisId())), SoundFormat::kUnknown},

    {"mp3_mpeg1", kMpeg1 + kMpeg1, SoundFormat::kMp3},
    {"mp3_mpeg1_padded", kMpeg1Pad + kMpeg1, SoundFormat::kMp3},
    {"mp3_mpeg2", kMpeg2 + kMpeg2, SoundFormat::kMp3},
    {"mp3_mpeg25", kMpeg25 + kMpeg25, SoundFormat::kMp3},
    {"mp3_bit_rate_changes", kMpeg1 + Frame(0xFB, 0x50, 208), SoundFormat::kMp3},
    {"mp3_id3", Id3(Zeros(20)) + kMpeg1 + kMpeg1, SoundFormat::kMp3},
    {"mp3_two_id3_and_padding", Id3(Zeros(3)) + Id3(Zeros(5)) + Zeros(9) + kMpeg1 + kMpeg1,
     SoundFormat::kMp3},
    {"mp3_one_frame", kMpeg1 + Text("garbage"), SoundFormat::kUnknown},
    {"mp3_one_frame_then_junk", kMpeg1 + Zeros(20) + kMpeg1, SoundFormat::kUnknown},
    {"mp3_next_frame_early", DropLast(kMpeg1) + kMpeg1, SoundFormat::kUnknown},
    {"mp3_sample_rate_changes", kMpeg1 + kMpeg1At48k, SoundFormat::kUnknown},
    {"mp3_version_changes", kMpeg2 + Frame(0xE3, 0x80, 208), SoundFormat::kUnknown},
    {"mp3_layer2", Frame(0xFD, 0x90, 417) + Frame(0xFD, 0x90, 417), SoundFormat::kUnknown},
    {"mp3_free_format", Frame(0xFB, 0x00, 417) + kMpeg1, SoundFormat::kUnknown},
    {"mp3_bad_bit_rate", Frame(0xFB, 0xF0, 417) + kMpeg1, SoundFormat::kUnknown},
    {"mp3_reserved_rate", Frame(0xFB, 0x9C, 417) + kMpeg1, SoundFormat::kUnknown},
    {"mp3_reserved_version", Frame(0xEB, 0x90, 417) + kMpeg1, SoundFormat::kUnknown},
    {"mp3_junk_before_frames", Text("junk") + kMpeg1 + kMpeg1, SoundFormat::kUnknown},
    {"mp3_id3_then_junk", Id3(Zeros(4)) + Text("junk") + kMpeg1 + kMpeg1, SoundFormat::kUnknown},
    {"mp3_id3_past_end", Text("ID3") + Bytes{3, 0, 0, 0, 0, 0x7F, 0x7F} + kMpeg1 + kMpeg1,
     SoundFormat::kUnknown},
    {"mp3_id3_size_not_sync_safe", Text("ID3") + Bytes{3, 0, 0, 0, 0, 0, 0x80} + kMpeg1 + kMpeg1,
     SoundFormat::kUnknown},
    {"id3_alone", Id3(Zeros(30)), SoundFormat::kUnknown},

    {"empty", Bytes{}, SoundFormat::kUnknown},
    {"midi", Text("MThd") + Le32(6) + Zeros(6), SoundFormat::kUnknown},
    {"flac", Text("fLaC") + Zeros(40), SoundFormat::kUnknown},
    {"tracker_module", Zeros(1080) + Text("M.K.") + Zeros(1024), SoundFormat::kUnknown},
};

INSTANTIATE_TEST_SUITE_P(Cases, SoundFormatTest, testing::ValuesIn(kFormatCases),
                         [](const testing::TestParamInfo<FormatCase>& test) {
                           return std::string(test.param.name);
                         });

// Cut anywhere before the last byte the check needs, a playable file is
// refused (and, in an exactly sized buffer, never read past its end).
struct CutCase {
  const char* name;
  Bytes bytes;
  // The shortest prefix that is recognised, at most the size of bytes, since the test copies that
  // many from it.
  std::size_t needed;
};

void PrintTo(const CutCase& c, std::ostream* os) {
  *os << c.name;
}

class SoundFormatCutTest : public testing::TestWithParam<CutCase> {};

TEST_P(SoundFormatCutTest, RefusesEveryCutBeforeTheAudio) {
  const CutCase& c = GetParam();
  for (std::size_t size = 0; size < c.needed; ++size) {
    // A copy for each length rather than a shorter size on the full file, so that the bytes after
    // the cut are not there to be read.
    Bytes cut(c.bytes.begin(), c.bytes.begin() + size);
    EXPECT_EQ(DetectSoundFormat(cut.data(), cut.size()), SoundFormat::kUnknown) << size;
  }
  // Pins needed from the other side: the loop alone would also pass if the number were too small
  // or everything were refused.
  Bytes enough(c.bytes.begin(), c.bytes.begin() + c.needed);
  EXPECT_NE(DetectSoundFormat(enough.data(), enough.size()), SoundFormat::kUnknown);
}

// For WAVE that is the RIFF header (12), the "fmt " chunk (8 + 16) and the header of "data" (8),
// with no samples. Ogg needs its page header and the whole packet. MP3 needs the tag (10 + 2), the
// first frame and the 4 header bytes of the second, which confirm the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundFormatCutTest,
    testing::Values(CutCase{"wave", Wave(Fmt(1)), 12 + 24 + 8},
                    CutCase{"ogg", OggPage(OpusHead()), 28 + 19},
                    CutCase{"mp3", Id3(Zeros(2)) + kMpeg1 + kMpeg1, 12 + 417 + 4}),
    [](const testing::TestParamInfo<CutCase>& test) { return std::string(test.param.name); });

TEST(SoundFormatTest, FirstMp3FrameFollowsTagsAndPadding) {
  Bytes file = Id3(Zeros(6)) + Zeros(3) + kMpeg2 + kMpeg2;
  // The tag is 10 + 6 bytes and the padding 3, so the first frame starts at 19. Cut there, the
  // data opens with a frame and the answer is 0. Cut one byte later, it opens with the frame's
  // second byte, neither padding nor a frame start.
  EXPECT_EQ(FindFirstMp3Frame(file.data(), file.size()), 16u + 3u);
  EXPECT_EQ(FindFirstMp3Frame(file.data() + 19, file.size() - 19), 0u);
  EXPECT_EQ(FindFirstMp3Frame(file.data() + 20, file.size() - 20), kNoMp3Frames);
}

}  // namespace

namespace {

// Zero or fewer times gives no bytes.
Bytes Repeated(const Bytes& bytes, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) out = out + bytes;
  return out;
}

// A file that is large only in what it claims: an ID3 tag, then zeros as
// far as size, read on demand and counted.
struct ZerosAfterTag {
  // The file's real opening bytes; reads beyond them give zeros.
  Bytes head;
  // Counts the bytes asked for, so a range read twice counts twice.
  std::uint64_t bytesRead = 0;
  int reads = 0;
};

// Serves as the read callback of SoundBytes, with a ZerosAfterTag as context. It knows no end of
// file and returns the full count at any offset, so the claimed size in SoundBytes is the sole
// limit. With a 30-byte head, 4 bytes at offset 28 are the head's last two and two zeros.
std::size_t ReadZerosAfterTag(void* context, std::uint64_t offset, void* out, std::size_t bytes) {
  auto* file = static_cast<ZerosAfterTag*>(context);
  file->bytesRead += bytes;
  ++file->reads;
  auto* to = static_cast<std::uint8_t*>(out);
  for (std::size_t i = 0; i < bytes; ++i) {
    to[i] = offset + i < file->head.size() ? file->head[offset + i] : 0;
  }
  return bytes;
}

}  // namespace

// How far the check follows tags, padding and chunks before it gives up:
// just inside each bound a sound, just past it none.
TEST(SoundFormatTest, TagsPaddingAndChunksAreFollowedOnlySoFar) {
  // An even body needs no pad, so each junk chunk is 10 bytes. The cases are built from the bounds
  // themselves and follow them if they change. The padding bound is exclusive, as that many zeros
  // are already refused, while the tag and chunk bounds are inclusive: "fmt ", kMostWaveChunks - 2
  // junk chunks and "data" make exactly kMostWaveChunks.
  const Bytes junk = Chunk("JUNK", Zeros(2));
  const struct {
    const char* name;
    Bytes bytes;
    SoundFormat format;
  } cases[] = {
      {"padding inside the bound", Id3(Zeros(0)) + Zeros(kMostMp3Padding - 1) + kMpeg1 + kMpeg1,
       SoundFormat::kMp3},
      {"padding up to the bound", Id3(Zeros(0)) + Zeros(kMostMp3Padding) + kMpeg1 + kMpeg1,
       SoundFormat::kUnknown},
      {"as many tags as followed", Repeated(Id3(Zeros(1)), kMostId3Tags) + kMpeg1 + kMpeg1,
       SoundFormat::kMp3},
      {"a tag more", Repeated(Id3(Zeros(1)), kMostId3Tags + 1) + kMpeg1 + kMpeg1,
       SoundFormat::kUnknown},
      // The "fmt " chunk, the junk, and "data" as the last chunk looked at.
      {"data in the last chunk looked at",
       Riff("WAVE",
            Chunk("fmt ", Fmt(1)) + Repeated(junk, kMostWaveChunks - 2) + Chunk("data", Zeros(8))),
       SoundFormat::kWave},
      {"data a chunk later",
       Riff("WAVE",
            Chunk("fmt ", Fmt(1)) + Repeated(junk, kMostWaveChunks - 1) + Chunk("data", Zeros(8))),
       SoundFormat::kUnknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectSoundFormat(c.bytes.data(), c.bytes.size()), c.format) << c.name;
  }
}

// Read on demand, as a file is, a claimed 4 GB of zeros behind an ID3 tag
// is refused after a bounded read, however large the claim.
TEST(SoundFormatTest, ZerosBehindATagAreReadOnlyAsFarAsPaddingGoes) {
  // The two larger sizes have 32 low bits of zero, so a size cut to 32 bits would look like an
  // empty file.
  for (std::uint64_t size :
       {std::uint64_t{1} << 22, std::uint64_t{1} << 32, std::uint64_t{1} << 40}) {
    ZerosAfterTag file;
    file.head = Id3(Zeros(20));
    SoundBytes bytes;
    bytes.size = size;
    bytes.read = ReadZerosAfterTag;
    bytes.context = &file;
    const SoundContent content = DetectSoundContent(bytes);
    EXPECT_EQ(content.format, SoundFormat::kUnknown) << size;
    // Neither limit depends on size: a claim of 2^40 bytes has to be refused for the same reading
    // as one of 2^22. The count of reads is held down as well, since many tiny reads could stay
    // within the byte limit.
    EXPECT_LE(file.bytesRead, kMostMp3Padding + 64 * 1024) << size;
    EXPECT_LE(file.reads, 1024) << size;
  }
}

// On demand or in memory, the same bytes give the same format and start.
TEST(SoundFormatTest, ReadOnDemandFindsWhatMemoryFinds) {
  const Bytes files[] = {
      Id3(Zeros(6)) + Zeros(3) + kMpeg2 + kMpeg2,
      kMpeg1 + kMpeg1,
      Wave(Fmt(1)),
      OggPage(VorbisId()),
      OggPage(OpusHead()),
      Text("fLaC") + Zeros(40),
  };
  for (const Bytes& bytes : files) {
    SoundBytes inMemory;
    inMemory.data = bytes.data();
    inMemory.size = bytes.size();
    ZerosAfterTag file;
    // The head is the whole file here, so the callback gives the same bytes as memory does, and
    // zeros just for a read past the end.
    file.head = bytes;
    SoundBytes onDemand;
    onDemand.size = bytes.size();
    onDemand.read = ReadZerosAfterTag;
    onDemand.context = &file;
    const SoundContent memory = DetectSoundContent(inMemory);
    const SoundContent read = DetectSoundContent(onDemand);
    EXPECT_EQ(read.format, memory.format);
    // The start is compared for the refused FLAC bytes too, so both ways must agree on it even
    // when there is no sound.
    EXPECT_EQ(read.start, memory.start);
    EXPECT_EQ(memory.format, DetectSoundFormat(bytes.data(), bytes.size()));
  }
  const Bytes tagged = files[0];
  SoundBytes inMemory;
  inMemory.data = tagged.data();
  inMemory.size = tagged.size();
  // The loop shows just that both ways agree; this fixes the value itself, a tag of 10 + 6 bytes
  // and 3 of padding.
  EXPECT_EQ(DetectSoundContent(inMemory).start, 16 + 3);
}

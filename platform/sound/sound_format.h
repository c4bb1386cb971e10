// Recognising a sound file by its bytes. Pure functions: no files, no SDL,
// no state, safe to call from any thread and with any bytes. The bytes are
// either in memory or read on demand a few at a time (a file, of which only
// the headers the checks look at are read); either way the checks look at a
// bounded number of bytes, however large the file.
#pragma once

#include <cstddef>
#include <cstdint>

enum class SoundFormat {
  kUnknown,    // anything the board does not play; never handed to a decoder
  kWave,       // RIFF WAVE: PCM, IEEE float, MS-ADPCM or IMA-ADPCM (in a
               // block layout the format allows)
  kOggVorbis,  // Ogg whose first stream is Vorbis
  kOggOpus,    // Ogg whose first stream is Opus
  kMp3,        // MPEG audio Layer III frames, after any ID3v2 tags
};

// The bytes to look at: all size of them at data, or, with data null, read
// through read (up to bytes at offset into out; the count read).
struct SoundBytes {
  const std::uint8_t* data = nullptr;
  std::uint64_t size = 0;
  std::size_t (*read)(void* context, std::uint64_t offset, void* out, std::size_t bytes) = nullptr;
  void* context = nullptr;
};

// What the check found: the format, and where its decoder is to start
// reading (an MP3's first frame, after its tags; 0 for the others).
struct SoundContent {
  SoundFormat format = SoundFormat::kUnknown;
  std::int64_t start = 0;
};

SoundContent DetectSoundContent(const SoundBytes& bytes);
SoundFormat DetectSoundFormat(const std::uint8_t* data, std::size_t size);

// The offset of the first of two consecutive MPEG Layer III frames that open
// the audio after any ID3v2 tags (and zero padding after a tag), or
// kNoMp3Frames. Tags are followed only so far: past kMostId3Tags of them,
// or kMostMp3Padding bytes of padding, there are no frames.
constexpr std::size_t kNoMp3Frames = static_cast<std::size_t>(-1);
constexpr int kMostId3Tags = 16;
constexpr std::size_t kMostMp3Padding = std::size_t{1} << 20;
std::size_t FindFirstMp3Frame(const std::uint8_t* data, std::size_t size);

// A RIFF WAVE's "data" chunk must come within this many chunks.
constexpr int kMostWaveChunks = 256;

// Recognising a sound file by its bytes. Pure functions: no files, no SDL,
// no state, safe to call from any thread and with any bytes.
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

SoundFormat DetectSoundFormat(const std::uint8_t* data, std::size_t size);

// The offset of the first of two consecutive MPEG Layer III frames that open
// the audio after any ID3v2 tags (and zero padding after a tag), or
// kNoMp3Frames.
constexpr std::size_t kNoMp3Frames = static_cast<std::size_t>(-1);
std::size_t FindFirstMp3Frame(const std::uint8_t* data, std::size_t size);

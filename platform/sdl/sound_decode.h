// Reading a sound file and decoding it whole into memory, in the device
// format. Independent of the handle table and of the voices, so that files
// can be decoded away from the main thread.
#pragma once

#include <SDL2/SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// A sound decoded into memory; it never changes once made.
struct DecodedSound {
  Mix_Chunk* chunk = nullptr;             // owns the samples
  const std::int16_t* samples = nullptr;  // interleaved stereo frames
  std::uint32_t frames = 0;
};

// Larger files are not read (the decoded samples would not fit memory).
constexpr std::size_t kMaxSoundFileBytes = std::size_t{512} << 20;

// The whole of a regular file; false for a folder, a device, an unreadable
// or missing file, or one larger than kMaxSoundFileBytes. A relative path
// starts at the current directory.
bool ReadSoundFile(const char* path, std::vector<std::uint8_t>* bytes);

// Decodes the file if its content is a format the board plays and it holds
// at least one frame; otherwise false, and nothing is handed to SDL_mixer.
// Needs the device open (it decodes to the device's rate).
bool DecodeSoundFile(const char* path, DecodedSound* sound);

void FreeDecodedSound(DecodedSound* sound);

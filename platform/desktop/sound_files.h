// The sound engine's only way to the operating system's files and page
// memory: every sound file it reads and every sample buffer or ring it
// keeps goes through these calls.
#pragma once

#include <cstddef>
#include <cstdint>

// A sound file kept open for reading. It stays readable when the file is
// renamed or deleted while the board runs. Another program may cut or
// rewrite it at any moment: it is only ever read at offsets, never mapped,
// and size is what it held when it was opened.
struct SoundFile {
  std::intptr_t handle = -1;
  std::int64_t size = 0;
};

// Opens a regular, non-empty file read-only; false (and *file untouched) otherwise.
bool OpenSoundFile(const char* path, SoundFile* file);
// Reads up to `bytes` at `offset` (repeats short reads); the count read, or -1 on an error.
std::int64_t ReadSoundFileAt(const SoundFile& file, std::int64_t offset, void* to,
                             std::size_t bytes);
// What the file holds now, or -1 when that cannot be told.
std::int64_t SoundFileSizeNow(const SoundFile& file);
void CloseSoundFile(SoundFile* file);

// Zero-filled page memory for sample buffers and rings, or nullptr.
void* ReserveSoundMemory(std::size_t bytes);
void ReleaseSoundMemory(void* memory, std::size_t bytes);
// Pages the engine no longer needs; they read back as zero.
void DiscardSoundMemory(void* memory, std::size_t bytes);

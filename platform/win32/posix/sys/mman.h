// The POSIX mapping calls the sound engine makes, on Windows: over the
// sound engine's own file and page-memory calls (platform/sound/sound_files.h).
#pragma once

#include <sys/types.h>

#include <cstddef>

#define PROT_READ 1
#define PROT_WRITE 2
#define MAP_PRIVATE 2
#define MAP_ANONYMOUS 0x20
#define MAP_POPULATE 0x8000
#define MAP_FAILED (reinterpret_cast<void*>(-1))
#define MREMAP_MAYMOVE 1
#define MADV_DONTNEED 4

void* mmap(void* address, std::size_t bytes, int protection, int flags, int fd, off_t offset);
int munmap(void* address, std::size_t bytes);
void* mremap(void* old, std::size_t oldBytes, std::size_t newBytes, int flags);
int madvise(void* address, std::size_t bytes, int advice);

// The POSIX calls of platform/win32/posix/, over the sound engine's own file
// and page-memory calls.
#include <fcntl.h>
#include <io.h>
#include <sys/mman.h>
#include <unistd.h>
#include <windows.h>

#include <cstdarg>
#include <cstring>

#include "platform/sound/sound_files.h"

#undef open

namespace {

// Turns descriptors and addresses into what the sound engine's file and memory calls take. A
// descriptor is unwrapped to its system handle for the length of one call and stays the owner of
// it, so the SoundFile made here is not to be closed.
SoundFile FileOf(int fd, std::int64_t size) {
  SoundFile file;
  file.handle = _get_osfhandle(fd);
  file.size = size;
  return file;
}

}  // namespace

int OpenShared(const char* path, int flags, ...) {
  if ((flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0) {
    va_list args;
    va_start(args, flags);
    const int mode = va_arg(args, int);
    va_end(args);
    return _open(path, flags | O_BINARY, mode);
  }
  SoundFile file;
  if (!OpenSoundFile(path, &file)) return -1;
  // On success the descriptor owns the handle and closing it closes both; on failure the handle is
  // still ours to close.
  const int fd = _open_osfhandle(file.handle, O_RDONLY | O_BINARY);
  if (fd < 0) CloseSoundFile(&file);
  return fd;
}

long sysconf(int name) {
  if (name != _SC_PAGESIZE) return -1;
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return static_cast<long>(info.dwPageSize);
}

ssize_t pread(int fd, void* to, std::size_t bytes, off_t offset) {
  // The size can be 0 because ReadSoundFileAt goes by the handle and offset alone.
  return static_cast<ssize_t>(ReadSoundFileAt(FileOf(fd, 0), offset, to, bytes));
}

void* mmap(void* /*address*/, std::size_t bytes, int /*protection*/, int flags, int fd,
           off_t offset) {
  void* memory = nullptr;
  if ((flags & MAP_ANONYMOUS) != 0) {
    // Only anonymous memory and files mapped from offset 0 are served; the rest gives MAP_FAILED.
    memory = ReserveSoundMemory(bytes);
  } else if (offset == 0) {
    memory = const_cast<void*>(MapSoundFile(FileOf(fd, static_cast<std::int64_t>(bytes))));
  }
  return memory != nullptr ? memory : MAP_FAILED;
}

int munmap(void* address, std::size_t bytes) {
  MEMORY_BASIC_INFORMATION info;
  if (address == nullptr || VirtualQuery(address, &info, sizeof info) == 0) return -1;
  // The caller does not say which kind it maps, so the system is asked: file views are MEM_MAPPED.
  if (info.Type == MEM_MAPPED) {
    UnmapSoundFile(address, static_cast<std::int64_t>(bytes));
  } else {
    ReleaseSoundMemory(address, bytes);
  }
  return 0;
}

// Moves the block every time. If the new one cannot be had, the old one is left whole and still
// the caller's.
void* mremap(void* old, std::size_t oldBytes, std::size_t newBytes, int /*flags*/) {
  void* grown = ReserveSoundMemory(newBytes);
  if (grown == nullptr) return MAP_FAILED;
  std::memcpy(grown, old, oldBytes < newBytes ? oldBytes : newBytes);
  ReleaseSoundMemory(old, oldBytes);
  return grown;
}

int madvise(void* address, std::size_t bytes, int advice) {
  if (advice == MADV_DONTNEED) DiscardSoundMemory(address, bytes);
  return 0;
}

#include "platform/desktop/sound_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

bool OpenSoundFile(const char* path, SoundFile* file) {
  if (path == nullptr || path[0] == '\0') return false;
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
    close(fd);
    return false;
  }
  file->handle = fd;
  file->size = info.st_size;
  return true;
}

std::int64_t ReadSoundFileAt(const SoundFile& file, std::int64_t offset, void* to,
                             std::size_t bytes) {
  if (file.handle < 0 || offset < 0) return -1;
  const int fd = static_cast<int>(file.handle);
  auto* out = static_cast<unsigned char*>(to);
  std::size_t filled = 0;
  while (filled < bytes) {
    const ssize_t got = pread(fd, out + filled, bytes - filled, offset + std::int64_t(filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return filled > 0 ? static_cast<std::int64_t>(filled) : -1;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(filled);
}

std::int64_t SoundFileSizeNow(const SoundFile& file) {
  struct stat info;
  if (file.handle < 0 || fstat(static_cast<int>(file.handle), &info) != 0) return -1;
  return info.st_size;
}

void CloseSoundFile(SoundFile* file) {
  if (file->handle >= 0) close(static_cast<int>(file->handle));
  *file = SoundFile{};
}

namespace {

// A sound's head or its whole samples are written right after they are
// reserved: populated in the one call, which costs far less than a page
// fault for each page. Rings, which are larger, get their pages only as a
// voice plays.
constexpr std::size_t kPopulatedUpTo = 192 * 1024;

}  // namespace

void* ReserveSoundMemory(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  const int populate = bytes <= kPopulatedUpTo ? MAP_POPULATE : 0;
  void* memory =
      mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
  return memory == MAP_FAILED ? nullptr : memory;
}

void ReleaseSoundMemory(void* memory, std::size_t bytes) {
  if (memory != nullptr && bytes > 0) munmap(memory, bytes);
}

void DiscardSoundMemory(void* memory, std::size_t bytes) {
  // Private anonymous pages read back as zero once dropped.
  if (memory != nullptr && bytes > 0) madvise(memory, bytes, MADV_DONTNEED);
}

#include "platform/sound/sound_samples.h"

#include <sys/mman.h>
#include <unistd.h>

#include "platform/sound/sound_mixer.h"

namespace {

std::size_t MappedBytes(std::size_t frames) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t bytes = frames * kMixFrameBytes;
  return (bytes + page - 1) / page * page;
}

}  // namespace

bool ReserveSampleFrames(SampleBuffer* buffer, std::size_t frames) {
  if (frames <= buffer->capacity) return true;
  const std::size_t bytes = MappedBytes(frames);
  void* memory = nullptr;
  if (buffer->samples == nullptr) {
    // Populated at once: the samples are written right away, and one call
    // costs far less than a page fault for each page.
    memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  } else {
    memory = mremap(buffer->samples, MappedBytes(buffer->capacity), bytes, MREMAP_MAYMOVE);
  }
  if (memory == MAP_FAILED) return false;
  buffer->samples = static_cast<std::int16_t*>(memory);
  buffer->capacity = bytes / kMixFrameBytes;
  return true;
}

void TrimSampleBuffer(SampleBuffer* buffer) {
  if (buffer->samples == nullptr || buffer->frames == 0) return;
  const std::size_t kept = MappedBytes(buffer->frames);
  const std::size_t mapped = MappedBytes(buffer->capacity);
  if (kept >= mapped) return;
  munmap(reinterpret_cast<char*>(buffer->samples) + kept, mapped - kept);
  buffer->capacity = kept / kMixFrameBytes;
}

void FreeSampleBuffer(SampleBuffer* buffer) {
  if (buffer->samples != nullptr) munmap(buffer->samples, MappedBytes(buffer->capacity));
  *buffer = SampleBuffer{};
}

/*
 * Keeps a buffer in whole pages. The size of the reservation is not stored but worked out again
 * from capacity, so every reserve, trim and release must round through PageBytes.
 */
#include "platform/sound/sound_samples.h"

#include <cstring>

#include "platform/desktop/sound_files.h"
#include "platform/sound/sound_mixer.h"

namespace {

constexpr std::size_t kPageBytes = 4096;

// Rounds up to whole pages: 4096 bytes stay 4096, 4097 become 8192.
std::size_t PageBytes(std::size_t frames) {
  const std::size_t bytes = frames * kMixFrameBytes;
  return (bytes + kPageBytes - 1) / kPageBytes * kPageBytes;
}

}  // namespace

bool ReserveSampleFrames(SampleBuffer* buffer, std::size_t frames) {
  if (frames <= buffer->capacity) return true;
  const std::size_t bytes = PageBytes(frames);
  void* memory = ReserveSoundMemory(bytes);
  // The old buffer is untouched here, so its frames remain usable after a failure.
  if (memory == nullptr) return false;
  if (buffer->samples != nullptr) {
    std::memcpy(memory, buffer->samples, buffer->frames * kMixFrameBytes);
    ReleaseSoundMemory(buffer->samples, PageBytes(buffer->capacity));
  }
  buffer->samples = static_cast<std::int16_t*>(memory);
  // Counts all the frames the pages hold, often more than asked for, which spares later calls a
  // move.
  buffer->capacity = bytes / kMixFrameBytes;
  return true;
}

void TrimSampleBuffer(SampleBuffer* buffer) {
  if (buffer->samples == nullptr || buffer->frames == 0) return;
  // The memory stays reserved as one piece; only its pages past the
  // frames go back.
  const std::size_t kept = PageBytes(buffer->frames);
  const std::size_t reserved = PageBytes(buffer->capacity);
  if (kept >= reserved) return;
  // capacity stays as it was, so FreeSampleBuffer still releases the whole reservation. With 10000
  // bytes written of 16384, 12288 are kept and 4096 go back.
  DiscardSoundMemory(reinterpret_cast<char*>(buffer->samples) + kept, reserved - kept);
}

void FreeSampleBuffer(SampleBuffer* buffer) {
  if (buffer->samples != nullptr) ReleaseSoundMemory(buffer->samples, PageBytes(buffer->capacity));
  *buffer = SampleBuffer{};
}

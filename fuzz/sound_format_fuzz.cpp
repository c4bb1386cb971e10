// The content check that decides which bytes reach a decoder: any bytes,
// read only inside their bounds (the sanitizers watch), with answers that
// agree with each other.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sound/sound_format.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "sound format: %s\n", what);
  std::abort();
}

struct Held {
  const std::uint8_t* data;
  std::size_t size;
};

// The bytes read on demand, as a file is: only inside their bounds.
std::size_t ReadHeld(void* context, std::uint64_t offset, void* out, std::size_t bytes) {
  const Held* held = static_cast<const Held*>(context);
  if (offset > held->size || held->size - offset < bytes) Fail("a read past the end");
  std::memcpy(out, held->data + offset, bytes);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const SoundFormat format = DetectSoundFormat(data, size);
  const std::size_t frame = FindFirstMp3Frame(data, size);
  if (frame != kNoMp3Frames && (frame >= size || size - frame < 4)) Fail("a frame past the end");
  if (frame != kNoMp3Frames && (data[frame] != 0xFF || (data[frame + 1] & 0xE0) != 0xE0)) {
    Fail("a frame without its sync bits");
  }
  if (format == SoundFormat::kMp3 && frame == kNoMp3Frames) Fail("MP3 without a frame");
  // Only the bytes decide: the same bytes elsewhere give the same answer.
  const std::vector<std::uint8_t> copy(data, data + size);
  if (DetectSoundFormat(copy.data(), copy.size()) != format) Fail("an answer that moves");
  // Read on demand, as from a file, the same bytes give the same answer.
  Held held = {data, size};
  SoundBytes onDemand;
  onDemand.size = size;
  onDemand.read = ReadHeld;
  onDemand.context = &held;
  const SoundContent content = DetectSoundContent(onDemand);
  if (content.format != format) Fail("a file read on demand recognised otherwise");
  if (format == SoundFormat::kMp3 && content.start != static_cast<std::int64_t>(frame)) {
    Fail("an MP3 read on demand starting elsewhere");
  }
  return 0;
}

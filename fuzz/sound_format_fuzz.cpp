// The content check that decides which bytes reach a decoder: any bytes,
// read only inside their bounds (the sanitizers watch), with answers that
// agree with each other.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/sound/sound_format.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "sound format: %s\n", what);
  std::abort();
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
  return 0;
}

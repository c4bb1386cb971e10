// The whole decoding path a sound file takes: the content check and, for
// bytes it accepts, the decoder and the converter to the device's format,
// read to the end (or to a minute of sound). Any bytes; the sanitizers
// watch every read and write of the board's own code, and the frames given
// must agree with what the pipe promised.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/sound/sound_format.h"
#include "platform/sound/sound_pipe.h"

namespace {

constexpr int kDeviceRate = 48000;
constexpr int kMostFrames = 60 * kDeviceRate;

void Fail(const char* what) {
  std::fprintf(stderr, "sound decode: %s\n", what);
  std::abort();
}

// The bytes as a file of their own, as the sound layer opens them.
int FileHolding(const std::uint8_t* data, std::size_t size) {
  static int fd = memfd_create("sound", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, 0) != 0) return -1;
  for (std::size_t done = 0; done < size;) {
    const ssize_t wrote = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (wrote <= 0) return -1;
    done += static_cast<std::size_t>(wrote);
  }
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SoundBytes bytes;
  bytes.data = data;
  bytes.size = size;
  const SoundContent content = DetectSoundContent(bytes);
  if (content.format == SoundFormat::kUnknown) return 0;
  const int fd = FileHolding(data, size);
  if (fd < 0) return 0;
  SoundPipe pipe;
  const SoundFile file = {fd, static_cast<std::int64_t>(size)};
  if (!OpenSoundPipe(file, content, kDeviceRate, &pipe)) return 0;
  const SourceSpec& spec = pipe.source.spec;
  if (spec.channels < 1 || spec.channels > kMaxSourceChannels || spec.rate <= 0) {
    Fail("a source of no channels or rate");
  }
  std::vector<std::int16_t> out(2 * 4096);
  int total = 0;
  for (int got; total < kMostFrames && (got = PullSoundFrames(&pipe, out.data(), 4096)) > 0;) {
    if (got > 4096) Fail("more frames than asked for");
    total += got;
    if (got < 4096 && PullSoundFrames(&pipe, out.data(), 4096) != 0) {
      Fail("frames after the end");
    }
  }
  CloseSoundPipe(&pipe);
  return 0;
}

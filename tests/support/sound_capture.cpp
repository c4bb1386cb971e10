#include "sound_capture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/sound/sound_device.h"
#include "platform/sound/sound_mixer.h"
#include "test_files.h"

namespace {

// A stepped capture mixes a device buffer at a time. Before each, every
// ring must hold the buffer and a stop's ramp besides, since a stop right
// after the buffer reads the ramp from the ring at once.
constexpr int kStepFrames = kMixBufferFrames;
constexpr int kReadyFrames = kStepFrames + kRampFrames;
// How long a ring may take to fill: far past any decode, however busy the
// machine; only a decode thread that never delivers runs into it.
constexpr Uint64 kReadyWaitMs = 60000;
// The longest a stepped wait for a condition mixes (two minutes of sound)
// and the longest a wait on the real device lasts.
constexpr std::size_t kMostSteppedFrames = std::size_t{120} * kMixFrequency;
constexpr Uint64 kDeviceWaitMs = 60000;

struct SteppedCapture {
  std::FILE* file = nullptr;
  std::string path;
};

SteppedCapture stepped;

std::string NewCapturePath() {
  static int count = 0;
  std::string path = testing::TempDir() + "zarbelle_sound_" + std::to_string(ProcessNumber()) +
                     "_" + std::to_string(count++) + ".raw";
  std::remove(path.c_str());
  return path;
}

// Mixes the next buffer once every ring holds it, and appends it to the
// capture.
bool MixStep() {
  const Uint64 deadline = SDL_GetTicks64() + kReadyWaitMs;
  while (!SoundStreamsReady(kReadyFrames)) {
    if (SDL_GetTicks64() > deadline) {
      ADD_FAILURE() << "a ring still lacks " << kReadyFrames << " frames after " << kReadyWaitMs
                    << " ms";
      return false;
    }
    SDL_Delay(1);
  }
  std::int16_t buffer[kStepFrames * kMixChannels];
  if (!MixSoundDevice(buffer, kStepFrames)) {
    ADD_FAILURE() << "the device is not open stepped";
    return false;
  }
  const std::size_t written = std::fwrite(buffer, kCaptureFrameBytes, kStepFrames, stepped.file);
  std::fflush(stepped.file);
  return written == static_cast<std::size_t>(kStepFrames);
}

std::vector<char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t Le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}

}  // namespace

std::string FixturePath(const char* name) {
  return std::string(ZARBELLE_FIXTURE_DIR) + "/" + name;
}

std::string BeginCapture() {
  std::string path = NewCapturePath();
  SetEnvironment("SDL_AUDIODRIVER", "disk");
  SetEnvironment("SDL_DISKAUDIOFILE", path.c_str());
  // One millisecond between 512-frame buffers (10.7 ms of sound).
  SetEnvironment("SDL_DISKAUDIODELAY", "1");
  // The driver's warning that it writes to a file, on every open.
  SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
  return path;
}

std::string BeginSteppedCapture() {
  EndSteppedCapture();
  stepped.path = NewCapturePath();
  stepped.file = std::fopen(stepped.path.c_str(), "wb");
  EXPECT_NE(stepped.file, nullptr) << stepped.path;
  SetSoundDeviceStepped(stepped.file != nullptr);
  return stepped.path;
}

void EndSteppedCapture() {
  SetSoundDeviceStepped(false);
  if (stepped.file != nullptr) std::fclose(stepped.file);
  stepped = SteppedCapture{};
}

AudioEnvironment SaveAudioEnvironment() {
  AudioEnvironment saved;
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  saved.had_driver = driver != nullptr;
  if (driver != nullptr) saved.driver = driver;
  saved.log_priority = SDL_LogGetPriority(SDL_LOG_CATEGORY_AUDIO);
  return saved;
}

void RestoreAudioEnvironment(const AudioEnvironment& saved) {
  if (saved.had_driver) {
    SetEnvironment("SDL_AUDIODRIVER", saved.driver.c_str());
  } else {
    SetEnvironment("SDL_AUDIODRIVER", nullptr);
  }
  SetEnvironment("SDL_DISKAUDIOFILE", nullptr);
  SetEnvironment("SDL_DISKAUDIODELAY", nullptr);
  SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, static_cast<SDL_LogPriority>(saved.log_priority));
}

std::size_t CapturedBytes(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

std::vector<std::int16_t> ReadCapture(const std::string& path) {
  std::vector<char> bytes = ReadBytes(path);
  std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
  return samples;
}

std::vector<std::int16_t> ReadWavSamples(const std::string& path) {
  std::vector<char> bytes = ReadBytes(path);
  std::size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    std::uint32_t size = Le32(&bytes[pos + 4]);
    if (std::memcmp(&bytes[pos], "data", 4) == 0) {
      std::size_t count = std::min<std::size_t>(size, bytes.size() - pos - 8) / 2;
      std::vector<std::int16_t> samples(count);
      std::memcpy(samples.data(), &bytes[pos + 8], count * 2);
      return samples;
    }
    pos += 8 + size + (size & 1);
  }
  return {};
}

bool WaitFor(const std::function<bool()>& condition) {
  const Uint64 deadline = SDL_GetTicks64() + kDeviceWaitMs;
  if (stepped.file != nullptr) {
    // What another thread does (a file measured, a length counted, a
    // device opened) owes nothing to the steps, which may run far faster
    // than that thread on a busy machine: past the steps' bound the clock
    // bounds the wait as well.
    std::size_t mixed = 0;
    while (!condition()) {
      if (mixed < kMostSteppedFrames) {
        if (!MixStep()) return false;
        mixed += kStepFrames;
      } else if (SDL_GetTicks64() > deadline) {
        return condition();
      } else {
        SDL_Delay(1);
      }
    }
    return true;
  }
  while (SDL_GetTicks64() <= deadline) {
    if (condition()) return true;
    SDL_Delay(1);
  }
  return condition();
}

bool WaitForCapturedFrames(const std::string& path, std::size_t frames) {
  std::size_t target = CapturedBytes(path) + frames * kCaptureFrameBytes;
  if (stepped.file != nullptr && path == stepped.path) {
    while (CapturedBytes(path) < target) {
      if (!MixStep()) return false;
    }
    return true;
  }
  return WaitFor([&] { return CapturedBytes(path) >= target; });
}

SampleSpan FindLoudSpan(const std::vector<std::int16_t>& samples, int threshold) {
  SampleSpan span;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) > threshold) {
      if (span.end == 0) span.begin = i;
      span.end = i + 1;
    }
  }
  return span;
}

double Rms(const std::int16_t* begin, const std::int16_t* end) {
  double sum = 0.0;
  for (const std::int16_t* p = begin; p < end; ++p) sum += static_cast<double>(*p) * *p;
  return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
}

double DecibelsBetween(double rms, double reference_rms) {
  return 20.0 * std::log10(rms / reference_rms);
}

/*
 * Lets a test examine what SDL played. BeginCapture points SDL at its disk driver and a fresh raw
 * file, the wait helpers poll that file as it grows, and ReadCapture loads it as 16-bit samples
 * for the span and level measurements. SDL takes the driver from the environment, so BeginCapture
 * has to run before the audio device opens, with SaveAudioEnvironment before it and
 * RestoreAudioEnvironment once the device is closed.
 */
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

#include "test_files.h"

namespace {

std::vector<char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t Le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  // The top byte is widened as unsigned first: shifted as an int, a value of 0x80 or more would
  // reach the sign bit.
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}

}  // namespace

std::string FixturePath(const char* name) {
  return std::string(ZARBELLE_FIXTURE_DIR) + "/" + name;
}

std::string BeginCapture() {
  static int count = 0;
  std::string path = testing::TempDir() + "zarbelle_sound_" + std::to_string(ProcessNumber()) +
                     "_" + std::to_string(count++) + ".raw";
  std::remove(path.c_str());
  SetEnvironment("SDL_AUDIODRIVER", "disk");
  SetEnvironment("SDL_DISKAUDIOFILE", path.c_str());
  // One millisecond between 512-frame buffers (10.7 ms of sound).
  SetEnvironment("SDL_DISKAUDIODELAY", "1");
  // The driver's warning that it writes to a file, on every open.
  SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
  return path;
}

AudioEnvironment SaveAudioEnvironment() {
  AudioEnvironment saved;
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  saved.had_driver = driver != nullptr;
  // Copied at once, since a later change to the environment may invalidate the pointer from
  // getenv.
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
  // A file that does not exist yet counts as empty, so polling may start before the driver creates
  // it.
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
    // RIFF bodies are padded to an even length that the size field leaves out: a 5-byte body moves
    // pos by 8 + 5 + 1 = 14.
    pos += 8 + size + (size & 1);
  }
  return {};
}

bool WaitFor(const std::function<bool()>& condition) {
  for (int waited = 0; waited < 5000; ++waited) {
    if (condition()) return true;
    SDL_Delay(1);
  }
  return condition();
}

bool WaitForCapturedFrames(const std::string& path, std::size_t frames) {
  // Counted from the file's size at the call, so sound captured earlier does not satisfy the wait.
  std::size_t target = CapturedBytes(path) + frames * kCaptureFrameBytes;
  return WaitFor([&] { return CapturedBytes(path) >= target; });
}

SampleSpan FindLoudSpan(const std::vector<std::int16_t>& samples, int threshold) {
  SampleSpan span;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) > threshold) {
      // An end of 0 means nothing loud so far, as a found sample sets it to at least 1. With
      // threshold 100, {0, 500, 0, -600, 0} gives begin 1 and end 4, the quiet sample between
      // included.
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

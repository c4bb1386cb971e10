// Hearing what the sound layer played, as 16-bit stereo frames in a file
// which these read back. Either the test itself mixes every buffer (a
// stepped capture: nothing plays between the test's steps, and each buffer
// is mixed only once the sounds playing from their files have it decoded,
// so what is heard never depends on how fast a thread runs), or SDL's disk
// audio driver writes the real device's output there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The path of a fixture made by tests/fixtures/make_fixtures.sh.
std::string FixturePath(const char* name);

// Points the disk driver at a new empty file (its path is returned) and
// makes it run about ten times faster than real time. After SDL_Init.
std::string BeginCapture();
// Before OpenSoundDevice: the device opens stepped, and every frame the
// waits below let pass is mixed by the test into a new empty file (its path
// is returned). EndSteppedCapture closes the file and ends the stepping.
std::string BeginSteppedCapture();
void EndSteppedCapture();
std::size_t CapturedBytes(const std::string& path);

// What BeginCapture changes (the audio driver variables and the audio log
// level), so that tests after these find the process as it was.
struct AudioEnvironment {
  bool had_driver = false;
  std::string driver;
  int log_priority = 0;
};
AudioEnvironment SaveAudioEnvironment();
void RestoreAudioEnvironment(const AudioEnvironment& saved);
// Interleaved stereo samples; read after the device is closed (the driver
// buffers its writes).
std::vector<std::int16_t> ReadCapture(const std::string& path);

// The samples of a 16-bit PCM WAV file.
std::vector<std::int16_t> ReadWavSamples(const std::string& path);

// Stepped: mixes buffer after buffer until the condition holds, two minutes
// of sound at most, then waits on; false when it still does not hold after
// both the two minutes of sound and a minute. Otherwise polls every
// millisecond; false when the condition still does not hold after a minute.
bool WaitFor(const std::function<bool()>& condition);
// Until the capture holds at least this many more frames than now: mixed
// then and there when stepped, otherwise waited for (a minute at most).
bool WaitForCapturedFrames(const std::string& path, std::size_t frames);

constexpr std::size_t kCaptureFrameBytes = 4;

// Half-open range of sample indices, from the first sample whose magnitude
// exceeds the threshold to just past the last one; empty when none does.
struct SampleSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};
SampleSpan FindLoudSpan(const std::vector<std::int16_t>& samples, int threshold);

double Rms(const std::int16_t* begin, const std::int16_t* end);
double DecibelsBetween(double rms, double reference_rms);

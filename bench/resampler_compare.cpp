// The resampler's quality and cost: libsoxr as the sound layer uses it
// (SoundConverter) against the earlier 16-tap windowed sinc (windowed_sinc.cpp),
// on the same input. Prints Markdown tables.
//   resampler_compare
// Quality: a stereo sine at -6 dBFS converted between common rates, each
// output frame compared with the ideal sine at its time, 20 ms from either
// end: the largest error and the error's RMS, in dB of the sine's peak.
// Cost: the median of five runs of converting 60 s of stereo noise from
// 44.1 to 48 kHz, and of 80 sounds of 5 s each converted one after another,
// each with a converter of its own (a board's start-up).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "bench/windowed_sinc.h"
#include "platform/sound/sound_convert.h"

namespace {

constexpr double kAmplitude = 0.5;
constexpr int kPiece = 2048;  // input frames fed at a time, as the pipe does

using Converter = std::function<std::vector<std::int16_t>(int, int, const std::vector<float>&)>;

std::vector<std::int16_t> WithSoxr(int from, int to, const std::vector<float>& input) {
  SoundConverter converter;
  SourceSpec spec;
  spec.channels = 2;
  spec.rate = from;
  spec.speakers = WaveSpeakerOrder(2);
  std::vector<std::int16_t> out;
  if (!StartConverter(&converter, spec, to)) return out;
  std::vector<std::int16_t> piece(2 * 4096);
  const int frames = static_cast<int>(input.size() / 2);
  auto take = [&] {
    for (int got; (got = DrainConverter(&converter, piece.data(), 4096)) > 0;) {
      out.insert(out.end(), piece.begin(), piece.begin() + 2 * got);
    }
  };
  for (int at = 0; at < frames; at += kPiece) {
    FeedConverter(&converter, &input[2 * static_cast<std::size_t>(at)],
                  std::min(kPiece, frames - at));
    take();
  }
  EndConverterInput(&converter);
  take();
  return out;
}

std::vector<std::int16_t> WithSinc(int from, int to, const std::vector<float>& input) {
  SincConverter converter;
  std::vector<std::int16_t> out;
  if (!StartSinc(&converter, 2, from, to)) return out;
  std::vector<std::int16_t> piece(2 * 4096);
  const int frames = static_cast<int>(input.size() / 2);
  auto take = [&] {
    for (int got; (got = DrainSinc(&converter, piece.data(), 4096)) > 0;) {
      out.insert(out.end(), piece.begin(), piece.begin() + 2 * got);
    }
  };
  for (int at = 0; at < frames; at += kPiece) {
    FeedSinc(&converter, &input[2 * static_cast<std::size_t>(at)], std::min(kPiece, frames - at));
    take();
  }
  EndSinc(&converter);
  take();
  return out;
}

std::vector<float> Sine(int rate, double frequency, int frames) {
  std::vector<float> samples;
  for (int f = 0; f < frames; ++f) {
    const float value =
        static_cast<float>(kAmplitude * std::sin(2.0 * M_PI * frequency * f / rate));
    samples.push_back(value);
    samples.push_back(value);
  }
  return samples;
}

struct Error {
  double peak_db;
  double rms_db;
};

// Against the sine at each output frame's time; frequencies past the output's
// Nyquist rate should come out as silence.
Error Measure(const std::vector<std::int16_t>& out, int to, double frequency) {
  const bool above = frequency >= to / 2.0;
  const std::size_t frames = out.size() / 2;
  const std::size_t margin = static_cast<std::size_t>(to / 50);
  double peak = 0.0;
  double sum = 0.0;
  std::size_t count = 0;
  for (std::size_t n = margin; n + margin < frames; ++n) {
    const double want =
        above ? 0.0 : kAmplitude * 32768.0 * std::sin(2.0 * M_PI * frequency * n / to);
    const double error = std::abs(out[2 * n] - want);
    peak = std::max(peak, error);
    sum += error * error;
    ++count;
  }
  const double full = kAmplitude * 32768.0;
  return {
      20.0 * std::log10(std::max(peak, 1e-9) / full),
      10.0 * std::log10(std::max(sum / std::max<std::size_t>(count, 1), 1e-18) / (full * full))};
}

double MedianMs(const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    const auto begun = std::chrono::steady_clock::now();
    run();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun)
            .count());
  }
  std::sort(times.begin(), times.end());
  return times[2];
}

}  // namespace

int main() {
  struct Case {
    int from;
    int to;
    double frequency;
  };
  const Case cases[] = {
      {44100, 48000, 1000},  {44100, 48000, 10000}, {44100, 48000, 20000}, {22050, 48000, 1000},
      {22050, 48000, 9000},  {8000, 48000, 1000},   {8000, 48000, 3500},   {96000, 48000, 1000},
      {96000, 48000, 20000}, {96000, 48000, 30000}, {48000, 44100, 1000},  {48000, 44100, 20000},
  };
  std::printf(
      "| from → to | sine | windowed sinc: peak / RMS error | libsoxr: peak / RMS error |\n");
  std::printf("|---|---|---|---|\n");
  for (const Case& c : cases) {
    const std::vector<float> input = Sine(c.from, c.frequency, c.from);  // one second
    const Error sinc = Measure(WithSinc(c.from, c.to, input), c.to, c.frequency);
    const Error soxr = Measure(WithSoxr(c.from, c.to, input), c.to, c.frequency);
    std::printf("| %d → %d | %.0f Hz%s | %.1f / %.1f dB | %.1f / %.1f dB |\n", c.from, c.to,
                c.frequency, c.frequency >= c.to / 2.0 ? " (should vanish)" : "", sinc.peak_db,
                sinc.rms_db, soxr.peak_db, soxr.rms_db);
  }

  std::mt19937 random(7);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  std::vector<float> minute(2 * 60 * 44100);
  for (float& sample : minute) sample = noise(random);
  std::vector<float> five_seconds(minute.begin(), minute.begin() + 2 * 5 * 44100);
  const struct {
    const char* name;
    Converter convert;
  } converters[] = {{"windowed sinc", WithSinc}, {"libsoxr", WithSoxr}};
  std::printf(
      "\n| resampler | 60 s stereo, 44.1 → 48 kHz | 80 sounds of 5 s, one converter each |\n");
  std::printf("|---|---|---|\n");
  for (const auto& converter : converters) {
    const double long_ms = MedianMs([&] { converter.convert(44100, 48000, minute); });
    const double board_ms = MedianMs([&] {
      for (int i = 0; i < 80; ++i) converter.convert(44100, 48000, five_seconds);
    });
    std::printf("| %s | %.0f ms (%.0f× real time) | %.0f ms (%.2f ms a sound) |\n", converter.name,
                long_ms, 60000.0 / long_ms, board_ms, board_ms / 80);
  }
  return 0;
}

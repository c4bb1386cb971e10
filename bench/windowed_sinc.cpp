// The sound layer's earlier resampler, kept here only to be measured
// against libsoxr (bench/resampler_compare.cpp): windowed-sinc interpolation,
// 16 taps, 1024 phases, one tap table for each pair of rates.
#include "windowed_sinc.h"

#ifdef __SSE__
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace {

constexpr int kConvertTaps = 16;
constexpr int kBefore = kConvertTaps / 2 - 1;  // input frames before the output's place
constexpr int kAfter = kConvertTaps / 2;       // and from it on
constexpr std::uint32_t kPhases = 1024;
// Output rates up to this keep a remainder times kPhases within 32 bits.
constexpr int kMaxOutputRate = 1 << 21;
// Input frames kept before the oldest one still needed, before they are
// dropped in one go.
constexpr std::int64_t kDropAfter = 8192;

using Float4 = float __attribute__((vector_size(16)));

Float4 Load4(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

float Dot16(const float* a, const float* b) {
  Float4 sum = Load4(a) * Load4(b) + Load4(a + 4) * Load4(b + 4) + Load4(a + 8) * Load4(b + 8) +
               Load4(a + 12) * Load4(b + 12);
  return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

// Row p interpolates at p / kPhases past an input frame: tap k weighs the
// frame k - kBefore from it. A Blackman-windowed sinc, cut off below the
// lower of the two Nyquist rates, each row scaled to a gain of one.
std::vector<float> MakeTaps(int fromRate, int toRate) {
  const double ratio = static_cast<double>(toRate) / fromRate;
  const double cutoff = 0.92 * std::min(1.0, ratio);
  std::vector<float> taps(static_cast<std::size_t>(kPhases) * kConvertTaps);
  for (std::uint32_t p = 0; p < kPhases; ++p) {
    float* row = &taps[static_cast<std::size_t>(p) * kConvertTaps];
    double sum = 0.0;
    for (int k = 0; k < kConvertTaps; ++k) {
      const double t = static_cast<double>(k - kBefore) - static_cast<double>(p) / kPhases;
      const double x = M_PI * cutoff * t;
      const double sinc = std::abs(x) < 1e-9 ? 1.0 : std::sin(x) / x;
      const double w = 0.5 + t / kConvertTaps;  // 0..1 across the window
      const double window = 0.42 - 0.5 * std::cos(2.0 * M_PI * w) + 0.08 * std::cos(4.0 * M_PI * w);
      row[k] = static_cast<float>(sinc * window);
      sum += row[k];
    }
    for (int k = 0; k < kConvertTaps; ++k) row[k] = static_cast<float>(row[k] / sum);
  }
  return taps;
}

// The tables made so far, one for each pair of rates: a board's sounds
// mostly share one or two source rates, and the start-up threads convert
// many of them at once.
std::shared_ptr<const std::vector<float>> TapsFor(int fromRate, int toRate) {
  static std::mutex lock;
  static std::map<std::pair<int, int>, std::shared_ptr<const std::vector<float>>> made;
  std::lock_guard<std::mutex> hold(lock);
  std::shared_ptr<const std::vector<float>>& taps = made[{fromRate, toRate}];
  if (taps == nullptr)
    taps = std::make_shared<const std::vector<float>>(MakeTaps(fromRate, toRate));
  return taps;
}

float SampleAt(const float* samples, std::size_t index) {
  return samples[index] * 32768.0f;
}

// Rounded to the nearest, an exact half to even, as lrint does.
std::int16_t ToSample(float value) {
  if (value >= 32767.0f) return 32767;
  if (value <= -32768.0f) return -32768;
#ifdef __SSE__
  return static_cast<std::int16_t>(_mm_cvtss_si32(_mm_set_ss(value)));
#else
  return static_cast<std::int16_t>(std::lrint(value));
#endif
}

// The output frames that can be made now. Output n sits at input place
// n * in / out and needs the frames up to kAfter past the one after it.
std::int64_t Ready(const SincConverter& c) {
  if (!c.resample) return c.received - c.produced;
  const std::int64_t in = c.fromRate;
  const std::int64_t out = c.toRate;
  const std::int64_t limit = c.ended ? c.received : c.received - kAfter - 1;
  const std::int64_t last = limit > 0 ? (limit * out + in - 1) / in : 0;
  return std::max<std::int64_t>(0, last - c.produced);
}

void DropOldInput(SincConverter* c) {
  const std::int64_t needed =
      c->resample ? (c->produced * c->fromRate) / c->toRate - kBefore : c->produced;
  const std::int64_t drop = needed - c->first;
  if (drop < kDropAfter) return;
  c->left.erase(c->left.begin(), c->left.begin() + drop);
  c->right.erase(c->right.begin(), c->right.begin() + drop);
  c->first += drop;
}

}  // namespace

bool StartSinc(SincConverter* converter, int channels, int fromRate, int toRate) {
  *converter = SincConverter{};
  if (channels < 1 || channels > 2 || fromRate <= 0 || toRate <= 0 || toRate > kMaxOutputRate) {
    return false;
  }
  converter->channels = channels;
  converter->fromRate = fromRate;
  converter->toRate = toRate;
  converter->resample = fromRate != toRate;
  if (converter->resample) {
    converter->taps = TapsFor(fromRate, toRate);
    converter->step_frames = fromRate / toRate;
    converter->step_remainder = fromRate % toRate;
    // Silence before the first frame.
    converter->left.assign(kBefore, 0.0f);
    converter->right.assign(kBefore, 0.0f);
    converter->first = -kBefore;
  }
  return true;
}

void FeedSinc(SincConverter* converter, const float* samples, int frames) {
  if (frames <= 0 || converter->ended) return;
  const int channels = converter->channels;
  const std::size_t at = converter->left.size();
  converter->left.resize(at + frames);
  converter->right.resize(at + frames);
  for (int f = 0; f < frames; ++f) {
    const std::size_t index = static_cast<std::size_t>(f) * channels;
    const float l = SampleAt(samples, index);
    converter->left[at + f] = l;
    converter->right[at + f] = channels == 2 ? SampleAt(samples, index + 1) : l;
  }
  converter->received += frames;
}

void EndSinc(SincConverter* converter) {
  if (converter->ended) return;
  converter->ended = true;
  // Silence after the last frame.
  converter->left.insert(converter->left.end(), kAfter + 1, 0.0f);
  converter->right.insert(converter->right.end(), kAfter + 1, 0.0f);
}

int DrainSinc(SincConverter* converter, std::int16_t* out, int frames) {
  SincConverter& c = *converter;
  const int count = static_cast<int>(std::min<std::int64_t>(frames, Ready(c)));
  if (!c.resample) {
    const std::size_t at = static_cast<std::size_t>(c.produced - c.first);
    for (int i = 0; i < count; ++i) {
      out[2 * i] = ToSample(c.left[at + i]);
      out[2 * i + 1] = ToSample(c.right[at + i]);
    }
  } else {
    // Output n sits at input place n * in / to: frame place_frame, then
    // place_remainder / to of the way to the next, rounded to a phase.
    const std::uint32_t to = static_cast<std::uint32_t>(c.toRate);
    const float* taps = c.taps->data();
    std::int64_t frame = c.place_frame;
    std::int64_t remainder = c.place_remainder;
    for (int i = 0; i < count; ++i) {
      std::uint32_t phase = (static_cast<std::uint32_t>(remainder) * kPhases + to / 2) / to;
      std::int64_t nearest = frame;
      if (phase == kPhases) {
        phase = 0;
        ++nearest;
      }
      const float* row = taps + static_cast<std::size_t>(phase) * kConvertTaps;
      const std::size_t at = static_cast<std::size_t>(nearest - kBefore - c.first);
      out[2 * i] = ToSample(Dot16(row, &c.left[at]));
      out[2 * i + 1] = ToSample(Dot16(row, &c.right[at]));
      frame += c.step_frames;
      remainder += c.step_remainder;
      if (remainder >= c.toRate) {
        remainder -= c.toRate;
        ++frame;
      }
    }
    c.place_frame = frame;
    c.place_remainder = remainder;
  }
  c.produced += count;
  DropOldInput(converter);
  return count;
}

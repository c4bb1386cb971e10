#include "platform/sound/sound_convert.h"

#include <soxr.h>

#ifdef __SSE2__
#include <emmintrin.h>
#elif defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxOutputRate = 1 << 21;
// Output frames asked of the resampler at a time.
constexpr int kResampleFrames = 4096;
// Taken input kept before the buffer is moved down in one go.
constexpr std::size_t kCompactAfter = 16384;

// Rounded to the nearest, an exact half to even, as lrint does.
std::int16_t ToSample(float value) {
  const float scaled = value * 32768.0f;
  if (scaled >= 32767.0f) return 32767;
  if (scaled <= -32768.0f) return -32768;
#ifdef __SSE__
  return static_cast<std::int16_t>(_mm_cvtss_si32(_mm_set_ss(scaled)));
#else
  return static_cast<std::int16_t>(std::lrint(scaled));
#endif
}

soxr* MakeResampler(int fromRate, int toRate) {
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, SOXR_LINEAR_PHASE);
  // On the calling thread only: sounds are converted on threads of their own.
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  soxr* resampler = soxr_create(fromRate, toRate, 2, &error, &io, &quality, &runtime);
  if (error != nullptr) {
    soxr_delete(resampler);
    return nullptr;
  }
  return resampler;
}

// The frames a sound of `received` frames gives at the output rate.
std::int64_t OutputLength(const SoundConverter& c) {
  const std::int64_t in = c.from.rate;
  return (c.received * c.toRate + in - 1) / in;
}

std::size_t PendingFrames(const SoundConverter& c) {
  return (c.input.size() - c.taken) / 2;
}

void Compact(SoundConverter* c) {
  if (c->taken < kCompactAfter && c->taken < c->input.size()) return;
  c->input.erase(c->input.begin(), c->input.begin() + static_cast<std::ptrdiff_t>(c->taken));
  c->taken = 0;
}

int WriteFrames(const float* stereo, int frames, std::int16_t* out) {
  const int count = 2 * frames;
  int i = 0;
#ifdef __SSE2__
  // Eight samples at a time, each as ToSample gives it: NaN to 0, the rest
  // held to the 16-bit range and rounded as the current rounding mode says
  // (the nearest, an exact half to even).
  const __m128 scale = _mm_set1_ps(32768.0f);
  const __m128 top = _mm_set1_ps(32767.0f);
  const __m128 bottom = _mm_set1_ps(-32768.0f);
  auto convert = [&](const float* from) {
    __m128 value = _mm_mul_ps(_mm_loadu_ps(from), scale);
    value = _mm_and_ps(value, _mm_cmpord_ps(value, value));
    value = _mm_max_ps(_mm_min_ps(value, top), bottom);
    return _mm_cvtps_epi32(value);
  };
  for (; i + 8 <= count; i += 8) {
    const __m128i low = convert(stereo + i);
    const __m128i high = convert(stereo + i + 4);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(low, high));
  }
#endif
  for (; i < count; ++i) out[i] = ToSample(stereo[i]);
  return frames;
}

// Up to frames frames out of the resampler. 0 when it needs more input.
int Resample(SoundConverter* c, std::int16_t* out, int frames) {
  int filled = 0;
  while (filled < frames && !c->flushed) {
    const int want = std::min(frames - filled, kResampleFrames);
    std::size_t used = 0;
    std::size_t done = 0;
    const std::size_t pending = PendingFrames(*c);
    if (pending > 0 || !c->ended) {
      // A null input would tell the resampler the sound has ended.
      static const float kNone = 0.0f;
      const float* in = pending > 0 ? c->input.data() + c->taken : &kNone;
      soxr_process(c->resampler.get(), in, pending, &used, c->output.data(),
                   static_cast<std::size_t>(want), &done);
      c->taken += used * 2;
    } else {
      // No more input: what the filter still holds.
      soxr_process(c->resampler.get(), nullptr, 0, nullptr, c->output.data(),
                   static_cast<std::size_t>(want), &done);
      if (done == 0) c->flushed = true;
    }
    filled += WriteFrames(c->output.data(), static_cast<int>(done),
                          out + static_cast<std::size_t>(filled) * 2);
    if (done == 0 && used == 0 && (!c->ended || pending > 0)) break;
  }
  Compact(c);
  return filled;
}

}  // namespace

void ResamplerDeleter::operator()(soxr* resampler) const {
  soxr_delete(resampler);
}

bool StartConverter(SoundConverter* converter, const SourceSpec& from, int toRate) {
  *converter = SoundConverter{};
  if (from.channels < 1 || from.channels > kMaxSourceChannels || from.rate <= 0 || toRate <= 0 ||
      toRate > kMaxOutputRate) {
    return false;
  }
  converter->from = from;
  converter->toRate = toRate;
  converter->downmix = MakeDownmix(from.speakers, from.channels);
  const Downmix& mix = converter->downmix;
  converter->stereoAsItIs = mix.channels == 2 && mix.left[0] == 1.0f && mix.left[1] == 0.0f &&
                            mix.right[0] == 0.0f && mix.right[1] == 1.0f;
  if (from.rate != toRate) {
    converter->resampler.reset(MakeResampler(from.rate, toRate));
    if (converter->resampler == nullptr) return false;
    converter->output.resize(std::size_t{kResampleFrames} * 2);
  }
  return true;
}

void FeedConverter(SoundConverter* converter, const float* samples, int frames) {
  if (frames <= 0 || converter->ended) return;
  const Downmix& mix = converter->downmix;
  const int channels = mix.channels;
  const std::size_t at = converter->input.size();
  converter->input.resize(at + static_cast<std::size_t>(frames) * 2);
  float* to = converter->input.data() + at;
  if (converter->stereoAsItIs) {
    std::copy(samples, samples + static_cast<std::size_t>(frames) * 2, to);
    converter->received += frames;
    return;
  }
  for (int f = 0; f < frames; ++f) {
    const float* frame = samples + static_cast<std::size_t>(f) * channels;
    float left = 0.0f;
    float right = 0.0f;
    for (int c = 0; c < channels; ++c) {
      left += frame[c] * mix.left[c];
      right += frame[c] * mix.right[c];
    }
    to[2 * f] = left;
    to[2 * f + 1] = right;
  }
  converter->received += frames;
}

void EndConverterInput(SoundConverter* converter) {
  converter->ended = true;
}

int DrainConverter(SoundConverter* converter, std::int16_t* out, int frames) {
  SoundConverter& c = *converter;
  if (frames <= 0) return 0;
  if (c.resampler == nullptr) {
    const int count = static_cast<int>(std::min<std::size_t>(frames, PendingFrames(c)));
    WriteFrames(c.input.data() + c.taken, count, out);
    c.taken += static_cast<std::size_t>(count) * 2;
    c.produced += count;
    Compact(&c);
    return count;
  }
  // The resampler rounds the length its own way: its last frames are cut,
  // or silence added, to the sound's length at the output rate.
  int limit = frames;
  if (c.ended)
    limit = static_cast<int>(std::min<std::int64_t>(frames, OutputLength(c) - c.produced));
  if (limit <= 0) return 0;
  int count = Resample(&c, out, limit);
  if (c.flushed && count < limit) {
    std::fill(out + static_cast<std::size_t>(count) * 2, out + static_cast<std::size_t>(limit) * 2,
              std::int16_t{0});
    count = limit;
  }
  c.produced += count;
  return count;
}

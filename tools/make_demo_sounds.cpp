// Makes the demo board's sounds: a tone, a chime, a click, a looping pad,
// sweeps, blips, a drum roll, a fanfare and a few more, all computed here
// and written as 16-bit stereo 44100 Hz WAV files into the folder given on
// the command line. Noise comes from a fixed seed, so every run writes the
// same bytes. Every sound peaks at -3 dBFS.
//
// Usage: make_demo_sounds OUTPUT_FOLDER

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kPeak = 0.70794578438413791;  // -3 dBFS

struct Stereo {
  std::vector<double> left;
  std::vector<double> right;
};

int Frames(double seconds) {
  return static_cast<int>(std::lround(seconds * kRate));
}

Stereo Silence(double seconds) {
  Stereo s;
  s.left.assign(Frames(seconds), 0.0);
  s.right.assign(Frames(seconds), 0.0);
  return s;
}

// Adds one sample at `pan` (0 left, 0.5 centre, 1 right), equal power.
void Put(Stereo& s, int n, double value, double pan) {
  if (n < 0 || n >= static_cast<int>(s.left.size())) return;
  s.left[n] += value * std::cos(pan * kPi / 2);
  s.right[n] += value * std::sin(pan * kPi / 2);
}

// Raised-cosine fade in over the first `in` seconds, out over the last `out`.
void FadeEdges(Stereo& s, double in, double out) {
  const int size = static_cast<int>(s.left.size());
  const int inFrames = Frames(in);
  const int outFrames = Frames(out);
  for (int n = 0; n < size; ++n) {
    double g = 1.0;
    if (n < inFrames) g *= 0.5 - 0.5 * std::cos(kPi * n / inFrames);
    const int fromEnd = size - 1 - n;
    if (fromEnd < outFrames) g *= 0.5 - 0.5 * std::cos(kPi * fromEnd / outFrames);
    s.left[n] *= g;
    s.right[n] *= g;
  }
}

// Scales the sound so its highest sample sits at `peak`.
void Normalise(Stereo& s, double peak) {
  double highest = 0.0;
  for (double v : s.left) highest = std::fmax(highest, std::fabs(v));
  for (double v : s.right) highest = std::fmax(highest, std::fabs(v));
  if (highest <= 0.0) return;
  const double g = peak / highest;
  for (double& v : s.left) v *= g;
  for (double& v : s.right) v *= g;
}

// White noise in [-1, 1) from a xorshift generator.
double Noise(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state / 2147483648.0 - 1.0;
}

// Envelope of a struck sound: a short linear attack, then exponential decay.
double Strike(double t, double attack, double decay) {
  if (t < 0.0) return 0.0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

int16_t ToSample(double v) {
  const double scaled = std::lround(v * 32767.0);
  if (scaled > 32767.0) return 32767;
  if (scaled < -32768.0) return -32768;
  return static_cast<int16_t>(scaled);
}

bool WriteWav(const std::filesystem::path& path, const Stereo& s) {
  const uint32_t frames = static_cast<uint32_t>(s.left.size());
  const uint32_t dataBytes = frames * 4;
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  PutLe(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);         // fmt chunk size
  PutLe(out, 1, 2);          // PCM
  PutLe(out, 2, 2);          // channels
  PutLe(out, kRate, 4);      // frames per second
  PutLe(out, kRate * 4, 4);  // bytes per second
  PutLe(out, 4, 2);          // bytes per frame
  PutLe(out, 16, 2);         // bits per sample
  out += "data";
  PutLe(out, dataBytes, 4);
  for (uint32_t n = 0; n < frames; ++n) {
    PutLe(out, static_cast<uint16_t>(ToSample(s.left[n])), 2);
    PutLe(out, static_cast<uint16_t>(ToSample(s.right[n])), 2);
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  file.close();
  return !file.fail();
}

// ---- the sounds -----------------------------------------------------------

// One second of A 440 Hz.
Stereo ToneA440() {
  Stereo s = Silence(1.0);
  for (int n = 0; n < Frames(1.0); ++n) Put(s, n, std::sin(2 * kPi * 440.0 * n / kRate), 0.5);
  FadeEdges(s, 0.01, 0.15);
  return s;
}

// A struck metal bar: inharmonic partials, the higher ones dying sooner.
// The right channel is tuned a hair sharp for a slow shimmer.
Stereo Chime() {
  const double base = 880.0;
  const double ratio[] = {1.0, 2.0, 2.756, 5.404, 8.933};
  const double amp[] = {1.0, 0.25, 0.5, 0.22, 0.1};
  const double decay[] = {0.9, 0.7, 0.45, 0.22, 0.12};
  Stereo s = Silence(2.5);
  for (int n = 0; n < Frames(2.5); ++n) {
    const double t = static_cast<double>(n) / kRate;
    double l = 0.0, r = 0.0;
    for (int k = 0; k < 5; ++k) {
      const double e = amp[k] * Strike(t, 0.002, decay[k]);
      l += e * std::sin(2 * kPi * base * ratio[k] * t);
      r += e * std::sin(2 * kPi * (base * ratio[k] + 0.8) * t);
    }
    s.left[n] = l;
    s.right[n] = r;
  }
  FadeEdges(s, 0.0, 0.4);
  return s;
}

// A dry wooden tick, 50 ms.
Stereo Click() {
  uint32_t seed = 0x2545f491u;
  Stereo s = Silence(0.05);
  double last = 0.0;
  for (int n = 0; n < Frames(0.05); ++n) {
    const double t = static_cast<double>(n) / kRate;
    const double white = Noise(seed);
    const double bright = white - last;  // first difference: brighter noise
    last = white;
    const double v = 0.35 * bright * Strike(t, 0.0003, 0.0015) +
                     std::sin(2 * kPi * 1800.0 * t) * Strike(t, 0.0005, 0.006);
    Put(s, n, v, 0.5);
  }
  FadeEdges(s, 0.0, 0.01);
  return s;
}

// A soft C major seventh, 4 s long. Every frequency and every swell is a
// whole number of cycles in 4 s, so the last frame leads into the first as
// smoothly as any two neighbours: it loops without a click. All phases start
// at zero, so the first frame is silence and a single play starts cleanly.
Stereo PadLoop() {
  const double seconds = 4.0;
  const double note[] = {130.75, 164.75, 196.0, 247.0, 329.5};  // C3 E3 G3 B3 E4
  const double swell[] = {0.25, 0.5, 0.25, 0.75, 0.5};          // Hz
  Stereo s = Silence(seconds);
  for (int n = 0; n < Frames(seconds); ++n) {
    const double t = static_cast<double>(n) / kRate;
    double l = 0.0, r = 0.0;
    for (int k = 0; k < 5; ++k) {
      const double g = 0.75 + 0.25 * std::cos(2 * kPi * swell[k] * t + k);
      // The right channel sits 0.25 Hz above: one slow beat per loop.
      const double fl = note[k], fr = note[k] + 0.25;
      l += g * (std::sin(2 * kPi * fl * t) + 0.2 * std::sin(4 * kPi * fl * t));
      r += g * (std::sin(2 * kPi * fr * t) + 0.2 * std::sin(4 * kPi * fr * t));
    }
    s.left[n] = l;
    s.right[n] = r;
  }
  return s;
}

// A sine sweeping exponentially from `from` to `to` Hz, panning as it goes.
Stereo Sweep(double seconds, double from, double to, double panFrom, double panTo) {
  Stereo s = Silence(seconds);
  const int frames = Frames(seconds);
  double phase = 0.0;
  for (int n = 0; n < frames; ++n) {
    const double x = static_cast<double>(n) / frames;
    const double f = from * std::pow(to / from, x);
    phase = std::fmod(phase + 2 * kPi * f / kRate, 2 * kPi);
    Put(s, n, std::sin(phase) + 0.15 * std::sin(2 * phase), panFrom + (panTo - panFrom) * x);
  }
  FadeEdges(s, 0.02, 0.1);
  return s;
}

// A short pitched blip.
Stereo Blip(double freq, double seconds, double decay) {
  Stereo s = Silence(seconds);
  for (int n = 0; n < Frames(seconds); ++n) {
    const double t = static_cast<double>(n) / kRate;
    const double v = std::sin(2 * kPi * freq * t) + 0.1 * std::sin(6 * kPi * freq * t);
    Put(s, n, v * Strike(t, 0.002, decay), 0.5);
  }
  FadeEdges(s, 0.0, 0.01);
  return s;
}

// A snare roll: strokes eighteen a second growing louder, then one accent.
// Each stroke is bright noise over a short drum-head tone.
Stereo DrumRoll() {
  const double seconds = 1.5;
  const int frames = Frames(seconds);
  uint32_t seed = 0x9e3779b9u;
  // Bright noise, separate for each ear.
  std::vector<double> noiseL(frames), noiseR(frames);
  double lastL = 0.0, lastR = 0.0;
  for (int n = 0; n < frames; ++n) {
    const double wl = Noise(seed), wr = Noise(seed);
    noiseL[n] = wl - 0.6 * lastL;
    noiseR[n] = wr - 0.6 * lastR;
    lastL = wl;
    lastR = wr;
  }
  std::vector<double> hitAt, hitAmp, hitDecay;
  for (int i = 0; i * (1.0 / 18) < 1.15; ++i) {
    const double jitter = i > 0 ? 0.004 * Noise(seed) : 0.0;  // a hand is never exact
    hitAt.push_back(i * (1.0 / 18) + jitter);
    hitAmp.push_back((0.3 + 0.5 * i / 20.0) * (i % 2 ? 0.85 : 1.0));
    hitDecay.push_back(0.03);
  }
  hitAt.push_back(1.2);
  hitAmp.push_back(1.0);
  hitDecay.push_back(0.07);

  Stereo s = Silence(seconds);
  for (int n = 0; n < frames; ++n) {
    const double t = static_cast<double>(n) / kRate;
    double snare = 0.0, head = 0.0;
    for (size_t h = 0; h < hitAt.size(); ++h) {
      const double dt = t - hitAt[h];
      if (dt < 0.0 || dt > 0.6) continue;
      snare += hitAmp[h] * Strike(dt, 0.001, hitDecay[h]);
      head += hitAmp[h] * Strike(dt, 0.001, 0.02) * std::sin(2 * kPi * 190.0 * dt);
    }
    s.left[n] = 0.6 * snare * noiseL[n] + 0.5 * head;
    s.right[n] = 0.6 * snare * noiseR[n] + 0.5 * head;
  }
  FadeEdges(s, 0.0, 0.05);
  return s;
}

// C5, E5, G5 one after another, each a soft brass-like tone that holds on
// to the end; the last one gets a gentle vibrato.
Stereo Fanfare() {
  const double seconds = 1.8;
  const double note[] = {523.25, 659.25, 783.99};
  const double start[] = {0.0, 0.16, 0.32};
  const double pan[] = {0.35, 0.5, 0.65};
  const double harmonic[] = {1.0, 0.6, 0.45, 0.3, 0.2, 0.12, 0.08, 0.05};
  Stereo s = Silence(seconds);
  for (int k = 0; k < 3; ++k) {
    double phase = 0.0;
    for (int n = Frames(start[k]); n < Frames(seconds); ++n) {
      const double t = static_cast<double>(n) / kRate - start[k];
      double f = note[k];
      if (k == 2 && t > 0.3) f *= 1.0 + 0.004 * std::sin(2 * kPi * 5.5 * (t - 0.3));
      phase = std::fmod(phase + 2 * kPi * f / kRate, 2 * kPi);
      double v = 0.0;
      for (int h = 0; h < 8; ++h) v += harmonic[h] * std::sin((h + 1) * phase);
      const double attack = std::fmin(1.0, t / 0.025);
      const double held = k == 2 ? 1.0 : 0.55 + 0.45 * std::exp(-t / 0.15);
      Put(s, n, v * attack * held * std::exp(-t / 2.5), pan[k]);
    }
  }
  FadeEdges(s, 0.0, 0.35);
  return s;
}

// Two quick bright notes, B5 then E6, a soft square wave whose phase and
// loudness run on unbroken across the change of note.
Stereo Coin() {
  const double seconds = 0.6;
  Stereo s = Silence(seconds);
  double phase = 0.0;
  for (int n = 0; n < Frames(seconds); ++n) {
    const double t = static_cast<double>(n) / kRate;
    const double f = t < 0.08 ? 987.77 : 1318.51;
    const double e = t < 0.08 ? 1.0 : std::exp(-(t - 0.08) / 0.15);
    phase = std::fmod(phase + 2 * kPi * f / kRate, 2 * kPi);
    double v = 0.0;
    for (int h = 1; h <= 7; h += 2) v += std::sin(h * phase) / h;
    Put(s, n, v * e, 0.5);
  }
  FadeEdges(s, 0.003, 0.05);
  return s;
}

// Noise through a low-pass filter that opens and closes while it crosses
// from left to right.
Stereo Whoosh() {
  const double seconds = 1.2;
  const int frames = Frames(seconds);
  uint32_t seed = 0x1b873593u;
  Stereo s = Silence(seconds);
  double low1 = 0.0, low2 = 0.0;
  for (int n = 0; n < frames; ++n) {
    const double x = static_cast<double>(n) / frames;
    const double bell = std::sin(kPi * x);
    const double cutoff = 200.0 + 3000.0 * bell * bell;
    const double a = 1.0 - std::exp(-2 * kPi * cutoff / kRate);
    low1 += a * (Noise(seed) - low1);
    low2 += a * (low1 - low2);
    Put(s, n, low2 * bell * bell, 0.1 + 0.8 * x);
  }
  FadeEdges(s, 0.01, 0.05);
  return s;
}

bool Write(const std::filesystem::path& folder, const char* name, Stereo s) {
  Normalise(s, kPeak);
  if (WriteWav(folder / name, s)) return true;
  std::fprintf(stderr, "make_demo_sounds: cannot write %s\n", (folder / name).c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "make_demo_sounds: cannot make %s: %s\n", argv[1],
                 error.message().c_str());
    return 1;
  }
  bool ok = true;
  ok = Write(folder, "tone_a440.wav", ToneA440()) && ok;
  ok = Write(folder, "chime.wav", Chime()) && ok;
  ok = Write(folder, "click.wav", Click()) && ok;
  ok = Write(folder, "pad_loop.wav", PadLoop()) && ok;
  ok = Write(folder, "rise.wav", Sweep(1.5, 220.0, 1760.0, 0.2, 0.8)) && ok;
  ok = Write(folder, "fall.wav", Sweep(1.2, 1320.0, 165.0, 0.8, 0.2)) && ok;
  ok = Write(folder, "blip_high.wav", Blip(1567.98, 0.12, 0.03)) && ok;
  ok = Write(folder, "blip_low.wav", Blip(392.0, 0.18, 0.05)) && ok;
  ok = Write(folder, "drum.roll.wav", DrumRoll()) && ok;
  ok = Write(folder, "fanfare.wav", Fanfare()) && ok;
  ok = Write(folder, "coin.wav", Coin()) && ok;
  ok = Write(folder, "whoosh.wav", Whoosh()) && ok;
  return ok ? 0 : 1;
}

// Folding any channel layout of up to eight channels to stereo: each
// channel goes to the left and right side by the place of its speaker.
// Pure functions, safe on any thread.
#pragma once

#include <array>

constexpr int kMaxSourceChannels = 8;

enum class Speaker {
  kOther,  // unnamed: both sides
  kMono,
  kLeft,
  kRight,
  kCenter,
  kLfe,  // left out
  kBackLeft,
  kBackRight,
  kBackCenter,
  kSideLeft,
  kSideRight,
};

using SpeakerLayout = std::array<Speaker, kMaxSourceChannels>;

// The speaker of each channel when the file names none: RIFF WAVE's order
// (left, right, center, LFE, back left, back right, side left, side right)
// or, for Ogg Vorbis and Opus, Vorbis's own (center between left and right,
// LFE last).
SpeakerLayout WaveSpeakerOrder(int channels);
SpeakerLayout VorbisSpeakerOrder(int channels);

// Gains from each channel to the left and the right side. A speaker on one
// side goes there whole, one in the middle to both sides at -3 dB; the
// gains of a side add up to at most one, so a loud multichannel sound
// folds down without clipping. Mono and stereo pass unchanged.
struct Downmix {
  int channels = 0;
  std::array<float, kMaxSourceChannels> left{};
  std::array<float, kMaxSourceChannels> right{};
};
Downmix MakeDownmix(const SpeakerLayout& layout, int channels);

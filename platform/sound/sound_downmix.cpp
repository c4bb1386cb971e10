/*
 * Names the speaker of each channel from the channel count, and turns such a layout into gains for
 * the left and right side. The order functions pad a layout's unused places with kOther;
 * MakeDownmix looks at the layout only above two channels, and only up to the channel count.
 */
#include "platform/sound/sound_downmix.h"

#include <algorithm>

namespace {

constexpr float kHalfPower = 0.70710678f;

SpeakerLayout Layout(std::initializer_list<Speaker> speakers) {
  SpeakerLayout layout;
  layout.fill(Speaker::kOther);
  std::copy(speakers.begin(), speakers.end(), layout.begin());
  return layout;
}

}  // namespace

SpeakerLayout WaveSpeakerOrder(int channels) {
  using S = Speaker;
  switch (channels) {
    case 1:
      return Layout({S::kMono});
    case 2:
      return Layout({S::kLeft, S::kRight});
    case 3:
      return Layout({S::kLeft, S::kRight, S::kCenter});
    case 4:
      return Layout({S::kLeft, S::kRight, S::kBackLeft, S::kBackRight});
    case 5:
      return Layout({S::kLeft, S::kRight, S::kCenter, S::kBackLeft, S::kBackRight});
    case 6:
      return Layout({S::kLeft, S::kRight, S::kCenter, S::kLfe, S::kBackLeft, S::kBackRight});
    case 7:
      return Layout(
          {S::kLeft, S::kRight, S::kCenter, S::kLfe, S::kBackCenter, S::kSideLeft, S::kSideRight});
    // Counts below 1 or above 8 land here too and get the eight-channel order rather than an
    // error.
    default:
      return Layout({S::kLeft, S::kRight, S::kCenter, S::kLfe, S::kBackLeft, S::kBackRight,
                     S::kSideLeft, S::kSideRight});
  }
}

SpeakerLayout VorbisSpeakerOrder(int channels) {
  using S = Speaker;
  switch (channels) {
    case 3:
      return Layout({S::kLeft, S::kCenter, S::kRight});
    case 5:
      return Layout({S::kLeft, S::kCenter, S::kRight, S::kBackLeft, S::kBackRight});
    case 6:
      return Layout({S::kLeft, S::kCenter, S::kRight, S::kBackLeft, S::kBackRight, S::kLfe});
    case 7:
      return Layout(
          {S::kLeft, S::kCenter, S::kRight, S::kSideLeft, S::kSideRight, S::kBackCenter, S::kLfe});
    case 8:
      return Layout({S::kLeft, S::kCenter, S::kRight, S::kSideLeft, S::kSideRight, S::kBackLeft,
                     S::kBackRight, S::kLfe});
    default:
      return WaveSpeakerOrder(channels);  // 1, 2 and 4 are the same
  }
}

Downmix MakeDownmix(const SpeakerLayout& layout, int channels) {
  Downmix mix;
  mix.channels = std::clamp(channels, 0, kMaxSourceChannels);
  if (mix.channels == 1) {
    mix.left[0] = mix.right[0] = 1.0f;
    return mix;
  }
  // The layout is ignored here. StartConverter compares these gains with exactly 1 and 0 to choose
  // a plain copy.
  if (mix.channels == 2) {
    mix.left[0] = mix.right[1] = 1.0f;
    return mix;
  }
  float left_sum = 0.0f;
  float right_sum = 0.0f;
  for (int c = 0; c < mix.channels; ++c) {
    float left = 0.0f;
    float right = 0.0f;
    switch (layout[c]) {
      case Speaker::kLeft:
      case Speaker::kBackLeft:
      case Speaker::kSideLeft:
        left = 1.0f;
        break;
      case Speaker::kRight:
      case Speaker::kBackRight:
      case Speaker::kSideRight:
        right = 1.0f;
        break;
      // Adds nothing to the sums either, so the other channels are not turned down for it.
      case Speaker::kLfe:
        break;
      default:
        left = right = kHalfPower;
        break;
    }
    mix.left[c] = left;
    mix.right[c] = right;
    left_sum += left;
    right_sum += right;
  }
  // Each side is scaled on its own, and only when its sum is over one. With six channels in WAVE
  // order, left, back left and center add up to 2.707, so left ends at about 0.369 and center at
  // 0.261.
  for (int c = 0; c < mix.channels; ++c) {
    if (left_sum > 1.0f) mix.left[c] /= left_sum;
    if (right_sum > 1.0f) mix.right[c] /= right_sum;
  }
  return mix;
}

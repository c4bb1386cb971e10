/*
 * Maps volume levels to an attenuation and then to a linear sample factor.
 */
#include "platform/sound/sound_volume.h"

#include <cmath>

int AttenuationForLevel(int level) {
  if (level <= 0) return kMaxAttenuation;
  if (level >= kMaxSoundLevel) return 0;
  // Level 128 gives about -1496.65, cut to -1496; levels 1 and 2 fall below the limit and become
  // -10000.
  double centibels = 5000.0 * std::log10(static_cast<double>(level) / kMaxSoundLevel);
  int truncated = static_cast<int>(centibels);  // toward zero
  return truncated < kMaxAttenuation ? kMaxAttenuation : truncated;
}

float GainForLevel(int level) {
  if (level <= 0) return 0.0f;
  return static_cast<float>(std::pow(10.0, AttenuationForLevel(level) / 2000.0));
}

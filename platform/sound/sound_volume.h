// The board's volume curve: a level 0..255 to an attenuation and a gain.
#pragma once

constexpr int kMaxSoundLevel = 255;
constexpr int kMaxAttenuation = -10000;  // hundredths of a dB

// 5000 * log10(level / 255) hundredths of a dB, truncated toward zero and
// limited to kMaxAttenuation; levels above 255 count as 255.
int AttenuationForLevel(int level);

// 10^(attenuation / 2000): 1 at level 255, 0 at level 0 or less.
float GainForLevel(int level);

// The volume curve: level 0..255 to hundredths of a dB and to a gain.
#include "platform/sound/sound_volume.h"

#include <gtest/gtest.h>

namespace {

struct LevelCase {
  int level;
  int attenuation;  // 5000 * log10(level / 255), worked out by hand
};

// Rounding instead of truncating would give -528, -1497 and -3002 for 200,
// 128 and 64.
const LevelCase kLevels[] = {
    {255, 0},   {254, -8},   {200, -527}, {128, -1496}, {127, -1513}, {64, -3001}, {25, -5043},
    {3, -9647}, {2, -10000}, {1, -10000}, {0, -10000},  {-7, -10000}, {256, 0},    {1000, 0},
};

TEST(SoundVolumeTest, AttenuationIsTruncatedAndLimited) {
  for (const LevelCase& c : kLevels) {
    EXPECT_EQ(AttenuationForLevel(c.level), c.attenuation) << "level " << c.level;
  }
}

TEST(SoundVolumeTest, GainIsTenToTheAttenuationOverTwoThousand) {
  const struct {
    int level;
    float gain;
  } kGains[] = {{255, 1.0f}, {127, 0.17518624f}, {25, 0.0030095392f}, {1, 1e-5f},
                {0, 0.0f},   {-7, 0.0f},         {300, 1.0f}};
  for (const auto& c : kGains) EXPECT_FLOAT_EQ(GainForLevel(c.level), c.gain) << c.level;
}

}  // namespace

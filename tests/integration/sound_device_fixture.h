// A test on the sound device, each on a capture file of its own. The device
// is stepped: the test mixes every buffer, once the sounds playing from
// their files have it decoded, so a ring that runs dry is a fault of the
// layer and fails the test. SdlSoundDeviceTest opens the real device
// instead, through SDL's disk driver.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sound/sound_device.h"
#include "platform/sound/sound_stream.h"
#include "sound_capture.h"

class SoundDeviceTest : public testing::Test {
 protected:
  SoundDeviceTest() = default;
  explicit SoundDeviceTest(bool stepped) : stepped_(stepped) {}

  void SetUp() override {
    SDL_Init(0);
    saved_ = SaveAudioEnvironment();
    capture_ = stepped_ ? BeginSteppedCapture() : BeginCapture();
    underruns_ = StreamUnderruns();
    ASSERT_TRUE(OpenSoundDevice());
  }

  void TearDown() override {
    CloseSoundDevice();
    if (stepped_) {
      EXPECT_EQ(StreamUnderruns() - underruns_, 0u)
          << "a ring ran dry although every buffer waited for it";
      EndSteppedCapture();
    }
    std::remove(capture_.c_str());
    RestoreAudioEnvironment(saved_);
  }

  // Closes the device and returns everything it played.
  std::vector<std::int16_t> EndSession() {
    CloseSoundDevice();
    return ReadCapture(capture_);
  }

  bool WaitForFrames(std::size_t frames) { return WaitForCapturedFrames(capture_, frames); }

  bool stepped_ = true;
  AudioEnvironment saved_;
  std::string capture_;
  std::uint64_t underruns_ = 0;
};

class SdlSoundDeviceTest : public SoundDeviceTest {
 protected:
  SdlSoundDeviceTest() : SoundDeviceTest(false) {}
};

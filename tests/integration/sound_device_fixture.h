// A test on the real sound device, heard through the disk driver: each test
// opens the device on a capture file of its own.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sound/sound_device.h"
#include "sound_capture.h"

class SoundDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    SDL_Init(0);
    saved_ = SaveAudioEnvironment();
    capture_ = BeginCapture();
    ASSERT_TRUE(OpenSoundDevice());
  }

  void TearDown() override {
    CloseSoundDevice();
    std::remove(capture_.c_str());
    RestoreAudioEnvironment(saved_);
  }

  // Closes the device and returns everything it played.
  std::vector<std::int16_t> EndSession() {
    CloseSoundDevice();
    return ReadCapture(capture_);
  }

  bool WaitForFrames(std::size_t frames) { return WaitForCapturedFrames(capture_, frames); }

  AudioEnvironment saved_;
  std::string capture_;
};

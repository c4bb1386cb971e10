// Starts the real platform layer headless (SDL's dummy video driver) with
// the board's window settings.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/canvas.h"
#include "test_files.h"

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A runtime folder of this test's own, so that no other copy running on
    // the machine holds the one-copy lock.
    runtime_ = MakeTestFolder("zarbelle-kit");
    ASSERT_FALSE(runtime_.empty());
    SetEnvironment("XDG_RUNTIME_DIR", runtime_.c_str());
    SetLogOutput(0);
    SetWindowTitle("Zarbelle Ver1.0");
    SetScreenMode(1280, 720, 32, 60);
    SetBackgroundColour(255, 255, 255);
    ChangeWindowMode(1);
    ASSERT_EQ(InitKit(), 0);
    SetDrawTarget(kBackBuffer);
    ClearDrawTarget();
  }
  void TearDown() override {
    EndKit();
    RemoveTestFolder(runtime_);
  }

  static std::uint32_t Pixel(int x, int y, int target = kBackBuffer) {
    std::uint32_t argb = 0;
    EXPECT_TRUE(CanvasReadPixel(target, x, y, &argb)) << x << "," << y;
    return argb;
  }
  static std::uint32_t Opaque(int r, int g, int b) { return 0xFF000000u | MakeColour(r, g, b); }

  std::string runtime_;
};

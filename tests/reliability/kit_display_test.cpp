// Starting the real layer where there is no display: SDL would fall back to
// a video driver that shows nothing, and the board would run unseen with no
// way to end it. The kit refuses to start instead, unless that driver is
// asked for by name (as the headless tests do).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace {

class KitWithoutDisplay : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zarbelle-kit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    runtime_ = pattern;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SetLogOutput(0);
  }
  void TearDown() override {
    EndKit();
    const std::string command = "rm -rf '" + runtime_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::string runtime_;
};

TEST_F(KitWithoutDisplay, DoesNotStartOnADriverThatShowsNothing) {
  for (const char* driver : {"", "x11", "wayland"}) {
    SCOPED_TRACE(driver);
    if (driver[0] == '\0') {
      // Left to choose, SDL may find a console display (KMS) and show on it.
      if (access("/dev/dri", F_OK) == 0) continue;
      unsetenv("SDL_VIDEODRIVER");
    } else {
      setenv("SDL_VIDEODRIVER", driver, 1);
    }
    EXPECT_EQ(InitKit(), -1);
    EXPECT_EQ(PumpMessages(), -1);
  }
}

// (Only dummy here: SDL's offscreen driver starts EGL, whose leaks the
// sanitizer stage cannot tell apart once it is unloaded.)
TEST_F(KitWithoutDisplay, StartsOnTheSameDriverAskedForByName) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  EXPECT_EQ(InitKit(), 0);
  EXPECT_EQ(PumpMessages(), 0);
  EXPECT_EQ(EndKit(), 0);
}

}  // namespace

// The window's close on the real layer: a close by the window can be
// refused (the show lock asks for a second one), and the next one is seen
// again.
#include <SDL.h>

#include "kit_fixture.h"

namespace {

using WindowClose = KitTest;

void PushClose() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
}

TEST_F(WindowClose, ARefusedCloseLeavesTheWindowOpenUntilTheNextOne) {
  ASSERT_EQ(PumpMessages(), 0);
  PushClose();
  EXPECT_EQ(PumpMessages(), -1);
  EXPECT_EQ(PumpMessages(), -1) << "closed stays closed until refused";
  EXPECT_EQ(RefuseWindowClose(), 0);
  EXPECT_EQ(PumpMessages(), 0);
  EXPECT_EQ(PumpMessages(), 0);
  PushClose();
  EXPECT_EQ(PumpMessages(), -1) << "the next close is seen";
}

}  // namespace

// Clicks made in a modal dialog do not reach the board afterwards, while a
// click shorter than a frame still counts.
#include "platform/sdl/input_guard.h"

#include <SDL.h>

#include <cstring>

#include "kit_fixture.h"

namespace {

using Input = KitTest;

void PushPress(Uint8 button) {
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.button = button;
  event.button.state = SDL_PRESSED;
  SDL_PushEvent(&event);
}

TEST_F(Input, TapWithinOneFrameReadsAsHeldForThatFrame) {
  PushPress(SDL_BUTTON_LEFT);
  ASSERT_EQ(PumpMessages(), 0);
  EXPECT_EQ(GetMouseButtons(), kMouseLeft);
  ASSERT_EQ(PumpMessages(), 0);
  EXPECT_EQ(GetMouseButtons(), 0);
}

TEST_F(Input, ButtonsAfterADialogAreIgnoredUntilAllAreUp) {
  IgnoreMouseButtonsUntilReleased();
  PushPress(SDL_BUTTON_RIGHT);
  ASSERT_EQ(PumpMessages(), 0);
  EXPECT_EQ(GetMouseButtons(), 0) << "the dialog's click";
  ASSERT_EQ(PumpMessages(), 0);
  EXPECT_EQ(GetMouseButtons(), 0);
  PushPress(SDL_BUTTON_LEFT);
  ASSERT_EQ(PumpMessages(), 0);
  EXPECT_EQ(GetMouseButtons(), kMouseLeft) << "a new click counts again";
}

// SDL would capture the pointer again from a button it still reads held
// after the dialog; it is kept from capturing until every button is up.
TEST_F(Input, NoPointerCaptureFromTheDialogUntilTheButtonsAreUp) {
  const auto capturing = [] {
    const char* hint = SDL_GetHint(SDL_HINT_MOUSE_AUTO_CAPTURE);
    return hint == nullptr || std::strcmp(hint, "0") != 0;
  };
  ASSERT_TRUE(capturing()) << "SDL's own setting while the board runs";
  ReleasePointerForModal();
  EXPECT_FALSE(capturing()) << "while the dialog is open";
  IgnoreMouseButtonsUntilReleased();
  PushPress(SDL_BUTTON_RIGHT);
  ASSERT_EQ(PumpMessages(), 0);
  EXPECT_EQ(GetMouseButtons(), 0);
  EXPECT_FALSE(capturing()) << "not while a button still reads held";
  ASSERT_EQ(PumpMessages(), 0);
  EXPECT_EQ(GetMouseButtons(), 0);
  EXPECT_TRUE(capturing()) << "again once every button is up";
}

TEST_F(Input, CloseRequestEndsThePump) {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
  EXPECT_EQ(PumpMessages(), -1);
  EXPECT_EQ(PumpMessages(), -1);
}

}  // namespace

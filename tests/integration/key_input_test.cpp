// The board's keys on the real layer: each key code reads the key at its
// position, and a tap shorter than a frame counts for that frame.
#include <SDL.h>

#include "kit_fixture.h"

namespace {

using Keys = KitTest;

void PushKey(Uint32 type, SDL_Scancode scancode) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = scancode;
  SDL_PushEvent(&event);
}

const struct {
  int keyCode;
  SDL_Scancode scancode;
} kKeyPositions[] = {
    {0x01, SDL_SCANCODE_ESCAPE},    {0x02, SDL_SCANCODE_1},        {0x06, SDL_SCANCODE_5},
    {0x0E, SDL_SCANCODE_BACKSPACE}, {0x10, SDL_SCANCODE_Q},        {0x14, SDL_SCANCODE_T},
    {0x1D, SDL_SCANCODE_LCTRL},     {0x1E, SDL_SCANCODE_A},        {0x22, SDL_SCANCODE_G},
    {0x2A, SDL_SCANCODE_LSHIFT},    {0x2C, SDL_SCANCODE_Z},        {0x30, SDL_SCANCODE_B},
    {0x36, SDL_SCANCODE_RSHIFT},    {0x9D, SDL_SCANCODE_RCTRL},    {0xC9, SDL_SCANCODE_PAGEUP},
    {0xD1, SDL_SCANCODE_PAGEDOWN},  {0x0F, SDL_SCANCODE_TAB},      {0x1C, SDL_SCANCODE_RETURN},
    {0x26, SDL_SCANCODE_L},         {0x39, SDL_SCANCODE_SPACE},    {0x3C, SDL_SCANCODE_F2},
    {0x57, SDL_SCANCODE_F11},       {0x9C, SDL_SCANCODE_KP_ENTER}, {0xC8, SDL_SCANCODE_UP},
    {0xCB, SDL_SCANCODE_LEFT},      {0xCD, SDL_SCANCODE_RIGHT},    {0xD0, SDL_SCANCODE_DOWN},
};

TEST_F(Keys, EachKeyCodeReadsItsKeyPositionForTheFrameOfATap) {
  for (const auto& key : kKeyPositions) {
    SCOPED_TRACE(key.keyCode);
    PushKey(SDL_KEYDOWN, key.scancode);
    PushKey(SDL_KEYUP, key.scancode);
    ASSERT_EQ(PumpMessages(), 0);
    EXPECT_EQ(IsKeyHeld(key.keyCode), 1);
    for (const auto& other : kKeyPositions) {
      if (other.keyCode != key.keyCode) {
        EXPECT_EQ(IsKeyHeld(other.keyCode), 0) << other.keyCode;
      }
    }
    ASSERT_EQ(PumpMessages(), 0);
    EXPECT_EQ(IsKeyHeld(key.keyCode), 0) << "the next frame";
  }
}

// A key held over frames and let go in the frame of a click (a slow frame
// on a busy machine: Ctrl down, the click and Ctrl up all in one) still
// reads held in that frame, so the click is a Ctrl+click.
TEST_F(Keys, AKeyLetGoInAFrameReadsHeldInThatFrame) {
  for (SDL_Scancode key : {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL, SDL_SCANCODE_LSHIFT}) {
    SCOPED_TRACE(key);
    const int code = key == SDL_SCANCODE_LCTRL ? 0x1D : key == SDL_SCANCODE_RCTRL ? 0x9D : 0x2A;
    PushKey(SDL_KEYDOWN, key);
    ASSERT_EQ(PumpMessages(), 0);
    EXPECT_EQ(IsKeyHeld(code), 1) << "the frame it went down";
    // (Pushed events leave SDL's own key state as it is: the frames in
    // between, where only that state tells, are not seen here.)
    PushKey(SDL_KEYUP, key);
    ASSERT_EQ(PumpMessages(), 0);
    EXPECT_EQ(IsKeyHeld(code), 1) << "the frame it was let go in";
    ASSERT_EQ(PumpMessages(), 0);
    EXPECT_EQ(IsKeyHeld(code), 0) << "the next frame";
  }
}

TEST_F(Keys, KeysTheBoardDoesNotUseReadAsUp) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_Y);
  ASSERT_EQ(PumpMessages(), 0);
  for (int code : {0x00, 0x15, 0x18, 0x3B, 0xFF, 0x200, -1}) EXPECT_EQ(IsKeyHeld(code), 0) << code;
}

}  // namespace

/*
 * Translates the kit's key codes to SDL scancodes by searching a fixed table, one way only.
 */
#include "platform/sdl/key_codes.h"

#include "platform/platform.h"

namespace {

struct KeyName {
  int keyCode;
  SDL_Scancode scancode;
};

// Sums such as kKeyQ + 2 work because set 1 numbers neighbouring keys of a row in sequence: Q, W,
// E, so + 2 is E. The pairs name positions, not letters, so a different keyboard layout leaves
// them in the same place.
constexpr KeyName kKeys[] = {
    {kKeyEscape, SDL_SCANCODE_ESCAPE},
    {kKey1, SDL_SCANCODE_1},
    {kKey1 + 1, SDL_SCANCODE_2},
    {kKey1 + 2, SDL_SCANCODE_3},
    {kKey1 + 3, SDL_SCANCODE_4},
    {kKey1 + 4, SDL_SCANCODE_5},
    {kKeyBackspace, SDL_SCANCODE_BACKSPACE},
    {kKeyQ, SDL_SCANCODE_Q},
    {kKeyQ + 1, SDL_SCANCODE_W},
    {kKeyQ + 2, SDL_SCANCODE_E},
    {kKeyQ + 3, SDL_SCANCODE_R},
    {kKeyQ + 4, SDL_SCANCODE_T},
    {kKeyLeftCtrl, SDL_SCANCODE_LCTRL},
    {kKeyA, SDL_SCANCODE_A},
    {kKeyA + 1, SDL_SCANCODE_S},
    {kKeyA + 2, SDL_SCANCODE_D},
    {kKeyA + 3, SDL_SCANCODE_F},
    {kKeyA + 4, SDL_SCANCODE_G},
    {kKeyLeftShift, SDL_SCANCODE_LSHIFT},
    {kKeyZ, SDL_SCANCODE_Z},
    {kKeyZ + 1, SDL_SCANCODE_X},
    {kKeyZ + 2, SDL_SCANCODE_C},
    {kKeyZ + 3, SDL_SCANCODE_V},
    {kKeyZ + 4, SDL_SCANCODE_B},
    {kKeyRightShift, SDL_SCANCODE_RSHIFT},
    {kKeyRightCtrl, SDL_SCANCODE_RCTRL},
    {kKeyPageUp, SDL_SCANCODE_PAGEUP},
    {kKeyPageDown, SDL_SCANCODE_PAGEDOWN},
    {kKeyTab, SDL_SCANCODE_TAB},
    {kKeyEnter, SDL_SCANCODE_RETURN},
    {kKeyL, SDL_SCANCODE_L},
    {kKeySpace, SDL_SCANCODE_SPACE},
    {kKeyF2, SDL_SCANCODE_F2},
    {kKeyF11, SDL_SCANCODE_F11},
    {kKeyKeypadEnter, SDL_SCANCODE_KP_ENTER},
    {kKeyUp, SDL_SCANCODE_UP},
    {kKeyLeft, SDL_SCANCODE_LEFT},
    {kKeyRight, SDL_SCANCODE_RIGHT},
    {kKeyDown, SDL_SCANCODE_DOWN},
};

}  // namespace

// Codes outside the table give SDL_SCANCODE_UNKNOWN, which IsKeyHeld tests for and reports as not
// held.
SDL_Scancode ScancodeForKeyCode(int keyCode) {
  for (const KeyName& key : kKeys) {
    if (key.keyCode == keyCode) return key.scancode;
  }
  return SDL_SCANCODE_UNKNOWN;
}

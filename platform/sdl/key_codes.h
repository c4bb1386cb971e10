// The kit's key codes (keyboard scan codes, set 1) and SDL's scancodes for
// the same key positions.
#pragma once

#include <SDL_scancode.h>

// SDL_SCANCODE_UNKNOWN for a key code the board does not use.
SDL_Scancode ScancodeForKeyCode(int keyCode);

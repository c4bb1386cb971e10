// The board window's hold on the pointer on Windows: SDL's capture alone
// (Windows has no grab of its own for a press); SDL sets its buttons right
// from the system's when the window is active again.
#include "platform/desktop/pointer_grab.h"

#include <SDL.h>

namespace {

bool capturePaused = false;

}  // namespace

void LetGoOfPointer(SDL_Window* /*window*/) {
  SDL_SetHintWithPriority(SDL_HINT_MOUSE_AUTO_CAPTURE, "0", SDL_HINT_OVERRIDE);
  capturePaused = true;
  SDL_CaptureMouse(SDL_FALSE);
}

void SettleHeldButtons(SDL_Window* /*window*/) {
  SDL_PumpEvents();
}

void ResumePointerCapture() {
  if (!capturePaused) return;
  capturePaused = false;
  SDL_ResetHint(SDL_HINT_MOUSE_AUTO_CAPTURE);
}

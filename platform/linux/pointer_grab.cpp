#include "platform/desktop/pointer_grab.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace {

bool capturePaused = false;

struct XWindowOf {
  Display* display = nullptr;
  Window window = 0;
};

// SDL's own X connection and the window's X window; false under another
// video driver.
bool FindXWindow(SDL_Window* window, XWindowOf* found) {
  if (window == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  found->display = info.info.x11.display;
  found->window = info.info.x11.window;
  return found->display != nullptr;
}

struct ButtonPair {
  Uint32 sdlMask;
  unsigned int xMask;
  unsigned int xButton;
};

constexpr ButtonPair kButtons[] = {
    {SDL_BUTTON_LMASK, Button1Mask, Button1},
    {SDL_BUTTON_MMASK, Button2Mask, Button2},
    {SDL_BUTTON_RMASK, Button3Mask, Button3},
};

// Hands SDL the release of one button through its own X connection, as
// the X server would have delivered it to the window.
void SendRelease(const XWindowOf& x, const ButtonPair& button, Window root, int rootX, int rootY,
                 int windowX, int windowY, unsigned int state) {
  XEvent event{};
  event.xbutton.type = ButtonRelease;
  event.xbutton.display = x.display;
  event.xbutton.window = x.window;
  event.xbutton.root = root;
  event.xbutton.subwindow = None;
  event.xbutton.time = CurrentTime;
  event.xbutton.x = windowX;
  event.xbutton.y = windowY;
  event.xbutton.x_root = rootX;
  event.xbutton.y_root = rootY;
  event.xbutton.state = state | button.xMask;
  event.xbutton.button = button.xButton;
  event.xbutton.same_screen = True;
  XSendEvent(x.display, x.window, False, ButtonReleaseMask, &event);
}

}  // namespace

void LetGoOfPointer(SDL_Window* window) {
  // SDL re-evaluates its capture when the hint changes, and lets go of the
  // pointer at once. The override wins over the environment's value, which
  // ResumePointerCapture brings back.
  SDL_SetHintWithPriority(SDL_HINT_MOUSE_AUTO_CAPTURE, "0", SDL_HINT_OVERRIDE);
  capturePaused = true;
  SDL_CaptureMouse(SDL_FALSE);
  // A press also leaves X's own grab for the window until every button is
  // up, and a release that never comes (it goes to the dialog) keeps it.
  XWindowOf x;
  if (!FindXWindow(window, &x)) return;
  XUngrabPointer(x.display, CurrentTime);
  XSync(x.display, False);
}

void SettleHeldButtons(SDL_Window* window) {
  SDL_PumpEvents();
  XWindowOf x;
  if (!FindXWindow(window, &x)) return;
  Window root = None;
  Window child = None;
  int rootX = 0;
  int rootY = 0;
  int windowX = 0;
  int windowY = 0;
  unsigned int state = 0;
  if (!XQueryPointer(x.display, x.window, &root, &child, &rootX, &rootY, &windowX, &windowY,
                     &state)) {
    return;
  }
  const Uint32 seenHeld = SDL_GetMouseState(nullptr, nullptr);
  bool sent = false;
  for (const ButtonPair& button : kButtons) {
    if ((seenHeld & button.sdlMask) != 0 && (state & button.xMask) == 0) {
      SendRelease(x, button, root, rootX, rootY, windowX, windowY, state);
      sent = true;
    }
  }
  if (!sent) return;
  XSync(x.display, False);
  SDL_PumpEvents();
}

void ResumePointerCapture() {
  if (!capturePaused) return;
  capturePaused = false;
  SDL_ResetHint(SDL_HINT_MOUSE_AUTO_CAPTURE);
}

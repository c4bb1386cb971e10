// The board window's side of a modal dialog: no hold on the pointer while
// the dialog runs, none of its clicks afterwards.
#include "platform/sdl/input_guard.h"

#include "platform/desktop/pointer_grab.h"
#include "platform/desktop/window_handle.h"
#include "platform/sdl/canvas.h"
#include "platform/sdl/kit_window.h"

void* BoardWindowHandle() {
  return SystemWindowHandle(KitWindow());
}

void ReleasePointerForModal() {
  LetGoOfPointer(KitWindow());
}

void IgnoreMouseButtonsUntilReleased() {
  SDL_Window* window = KitWindow();
  SettleHeldButtons(window);
  SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
  IgnoreKitButtons();
  if (window != nullptr) SDL_RaiseWindow(window);  // the keyboard comes back too
  CanvasInvalidate();
}

// The GTK dialog finds its place on its own: no handle is needed.
#include "platform/desktop/window_handle.h"

void* SystemWindowHandle(SDL_Window*) {
  return nullptr;
}

// The HWND behind the SDL window, which the file dialog is owned by.
#include "platform/desktop/window_handle.h"

#include <SDL.h>
#include <SDL_syswm.h>

void* SystemWindowHandle(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
      info.subsystem == SDL_SYSWM_WINDOWS) {
    return info.info.win.window;
  }
  return nullptr;
}

// The system's own handle of an SDL window, for a window of the system's
// (a modal dialog) to be owned by.
#pragma once

struct SDL_Window;

// An HWND on Windows; null without a window or where none is needed.
void* SystemWindowHandle(SDL_Window* window);

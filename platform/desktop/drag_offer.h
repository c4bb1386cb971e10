// Where the window system says files being dragged are over the window,
// for the drops SDL reports without a place.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

// For each window-system message SDL passes on: true, with the place in
// screen pixels, when it says where files being dragged are over the window
// (each desktop has its own; one that never says leaves the drop where the
// pointer is).
bool ReadDragOffer(const SDL_SysWMmsg* message, int* x, int* y);

// Files dropped on the window from a file manager, queued by drop until the
// board takes them.
#pragma once

#include <SDL.h>

// Takes in a drop event (SDL_DROPBEGIN, SDL_DROPFILE, SDL_DROPCOMPLETE) of
// window; other events are left alone.
void HandleDropEvent(const SDL_Event& event, SDL_Window* window);
// Forgets every drop not taken yet.
void ForgetDrops();

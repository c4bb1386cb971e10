// Files dropped on the window from a file manager, queued by drop until the
// board takes them.
#pragma once

#include <SDL.h>

// Takes the drops on window from now on. They are handled as SDL reads them
// from the display, while the dragging program still holds the pointer
// where the files were let go, and never reach the event queue.
void StartTakingDrops(SDL_Window* window);
// Forgets every drop not taken yet and stops taking them.
void StopTakingDrops();

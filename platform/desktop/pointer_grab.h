// The board window's hold on the pointer. SDL captures the pointer while
// it sees a button held, and X grabs it for the window a press went to;
// neither may outlive the board's reading of its events, or a modal window
// shown meanwhile (the file dialog) and every other program get no clicks.
#pragma once

struct SDL_Window;

// Ends every grab and capture the window holds and keeps SDL from
// capturing again until ResumePointerCapture.
void LetGoOfPointer(SDL_Window* window);

// Brings SDL's held buttons in line with the pointer's own: a release that
// went to another window while the board read no events reaches SDL as
// the board window's own. Pumps SDL's events.
void SettleHeldButtons(SDL_Window* window);

// SDL captures the pointer again while a button is held (unless the
// environment turns that off). Call once SDL sees every button up.
void ResumePointerCapture();

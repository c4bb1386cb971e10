// The keys of the board's window: Escape (ends the board, or closes the
// settings panel), F11 (full screen), Ctrl+L (the show lock), and what the
// window's close does.
#pragma once

struct SoundBoard;

// Before each frame: true when Escape ends the board. Held with the panel
// closed and the lock off it ends it, as it always has; with the panel
// open it closes the panel (and does nothing more until let go); with the
// lock on only a second press within two seconds ends the board.
bool EscapeEndsBoard(SoundBoard* board);
// The window was closed (PumpMessages said so): true when the board ends.
// With the lock on the first close is refused and a second one within two
// seconds ends it; an end asked for by the system is never refused.
bool CloseEndsBoard(SoundBoard* board);
// In the control pass: F11 switches full screen, Ctrl+L the show lock.
void RunWindowKeys(SoundBoard* board);
// A new board starts with no key remembered.
void ResetWindowKeys();

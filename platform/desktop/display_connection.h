// The display going away under the running board: the kit hears of it so
// that the board saves before it ends.
#pragma once

// lost() is called when the connection to the display breaks for good, on
// the thread that found it; it ends the program and does not return.
void WatchDisplayConnection(void (*lost)());

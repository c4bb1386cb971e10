// The X connection lost (the server ended or the network went): Xlib calls
// its I/O error handler and then ends the process, so the handler is where
// the board gets its last chance to save.
#include "platform/desktop/display_connection.h"

#include <X11/Xlib.h>

namespace {

void (*displayLost)() = nullptr;

int OnDisplayLost(Display*) {
  if (displayLost != nullptr) displayLost();
  return 0;
}

}  // namespace

void WatchDisplayConnection(void (*lost)()) {
  displayLost = lost;
  XSetIOErrorHandler(OnDisplayLost);
}

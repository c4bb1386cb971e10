// SIGHUP (the terminal closed), SIGTERM and SIGINT only set a flag: the
// frame loop ends as when the window is closed, and the board saves.
#include "platform/desktop/end_requests.h"

#include <signal.h>

#include <initializer_list>

namespace {

volatile sig_atomic_t endRequested = 0;

void NoteEndRequest(int) {
  endRequested = 1;
}

}  // namespace

void WatchEndRequests() {
  struct sigaction action = {};
  action.sa_handler = NoteEndRequest;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGHUP, SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

bool EndRequested() {
  return endRequested != 0;
}

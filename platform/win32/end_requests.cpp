// A console's Ctrl+C, Ctrl+Break or close only sets a flag: the frame loop
// ends as when the window is closed, and the board saves.
#include "platform/desktop/end_requests.h"

#include <atomic>

#include "platform/platform.h"

namespace {

std::atomic<bool> endRequested{false};

BOOL WINAPI NoteEndRequest(DWORD) {
  endRequested.store(true);
  return TRUE;
}

}  // namespace

void WatchEndRequests() {
  SetConsoleCtrlHandler(NoteEndRequest, TRUE);
}

bool EndRequested() {
  return endRequested.load();
}

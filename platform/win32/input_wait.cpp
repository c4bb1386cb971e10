// The wait on the thread's message queue: input arriving in it ends it.
#include "platform/desktop/input_wait.h"

#include <windows.h>

int InputDescriptor(SDL_Window*) {
  return 0;
}

void WaitForInput(std::uint64_t nanoseconds, int) {
  const DWORD milliseconds = static_cast<DWORD>((nanoseconds + 999999u) / 1000000u);
  MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_INPUT);
}

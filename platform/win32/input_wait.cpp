// The wait on the thread's message queue: input arriving in it ends it.
// The wake is a manual-reset event the wait watches beside it.
#include "platform/desktop/input_wait.h"

#include <windows.h>

#include "platform/desktop/udp_port.h"

namespace {

// Made on first use, by whichever thread comes first; null if the system
// gave none (the wait then only watches the rest).
HANDLE WakeEvent() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

}  // namespace

int InputDescriptor(SDL_Window*) {
  return 0;
}

void WaitForInput(std::uint64_t nanoseconds, int, int udpPort, bool wake) {
  const DWORD milliseconds = static_cast<DWORD>((nanoseconds + 999999u) / 1000000u);
  HANDLE events[2];
  DWORD count = 0;
  const HANDLE port = udpPort >= 0 ? static_cast<HANDLE>(UdpPortEvent(udpPort)) : nullptr;
  if (port != nullptr) events[count++] = port;
  const HANDLE woken = wake ? WakeEvent() : nullptr;
  if (woken != nullptr) events[count++] = woken;
  MsgWaitForMultipleObjects(count, count > 0 ? events : nullptr, FALSE, milliseconds, QS_INPUT);
}

void SetInputWake() {
  const HANDLE event = WakeEvent();
  if (event != nullptr) SetEvent(event);
}

void ClearInputWake() {
  const HANDLE event = WakeEvent();
  if (event != nullptr) ResetEvent(event);
}

bool InputWakeSet() {
  const HANDLE event = WakeEvent();
  return event != nullptr && WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

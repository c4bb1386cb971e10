// The wait on the thread's message queue: input arriving in it ends it.
#include "platform/desktop/input_wait.h"

#include <windows.h>

#include "platform/desktop/udp_port.h"

int InputDescriptor(SDL_Window*) {
  return 0;
}

void WaitForInput(std::uint64_t nanoseconds, int, int udpPort) {
  const DWORD milliseconds = static_cast<DWORD>((nanoseconds + 999999u) / 1000000u);
  HANDLE event = udpPort >= 0 ? static_cast<HANDLE>(UdpPortEvent(udpPort)) : nullptr;
  MsgWaitForMultipleObjects(event != nullptr ? 1 : 0, event != nullptr ? &event : nullptr, FALSE,
                            milliseconds, QS_INPUT);
}

// The wait on the X connection: input from the server ends it.
#include "platform/desktop/input_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <time.h>

#include "platform/desktop/udp_port.h"

int InputDescriptor(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
      info.subsystem == SDL_SYSWM_X11) {
    return ConnectionNumber(info.info.x11.display);
  }
  return -1;
}

void WaitForInput(std::uint64_t nanoseconds, int descriptor, int udpPort) {
  timespec wait;
  wait.tv_sec = static_cast<time_t>(nanoseconds / 1000000000u);
  wait.tv_nsec = static_cast<long>(nanoseconds % 1000000000u);
  pollfd watched[2];
  nfds_t count = 0;
  if (descriptor >= 0) watched[count++] = {descriptor, POLLIN, 0};
  const int port = udpPort >= 0 ? UdpPortDescriptor(udpPort) : -1;
  if (port >= 0) watched[count++] = {port, POLLIN, 0};
  if (count > 0) {
    ppoll(watched, count, &wait, nullptr);
  } else {
    nanosleep(&wait, nullptr);
  }
}

// The wait on the X connection: input from the server ends it. The wake is
// an eventfd the wait polls beside it.
#include "platform/desktop/input_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/desktop/udp_port.h"

namespace {

// Made on first use, by whichever thread comes first; -1 if the system
// gave none (the wait then only sleeps, as without a wake).
int WakeDescriptor() {
  static const int descriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return descriptor;
}

// Set once the descriptor was written and not yet cleared: a flood of
// sets makes one system call, not one each, and a clear with nothing set
// makes none. A set writes before it marks, and a clear that finds the
// mark reads after taking it, so the descriptor is never left written
// with no mark: the next clear reads it empty.
std::atomic<bool> wakeSet{false};

}  // namespace

int InputDescriptor(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
      info.subsystem == SDL_SYSWM_X11) {
    return ConnectionNumber(info.info.x11.display);
  }
  return -1;
}

void WaitForInput(std::uint64_t nanoseconds, int descriptor, int udpPort, bool wake) {
  timespec wait;
  wait.tv_sec = static_cast<time_t>(nanoseconds / 1000000000u);
  wait.tv_nsec = static_cast<long>(nanoseconds % 1000000000u);
  pollfd watched[3];
  nfds_t count = 0;
  if (descriptor >= 0) watched[count++] = {descriptor, POLLIN, 0};
  const int port = udpPort >= 0 ? UdpPortDescriptor(udpPort) : -1;
  if (port >= 0) watched[count++] = {port, POLLIN, 0};
  const int woken = wake ? WakeDescriptor() : -1;
  if (woken >= 0) watched[count++] = {woken, POLLIN, 0};
  if (count > 0) {
    ppoll(watched, count, &wait, nullptr);
  } else {
    nanosleep(&wait, nullptr);
  }
}

void SetInputWake() {
  if (wakeSet.load()) return;
  const int descriptor = WakeDescriptor();
  if (descriptor < 0) return;
  const std::uint64_t one = 1;
  // Only a count at its very end refuses; it is set then anyway.
  while (write(descriptor, &one, sizeof one) < 0 && errno == EINTR) {
  }
  wakeSet.store(true);
}

void ClearInputWake() {
  if (!wakeSet.exchange(false)) return;
  std::uint64_t count = 0;
  while (read(WakeDescriptor(), &count, sizeof count) < 0 && errno == EINTR) {
  }
}

bool InputWakeSet() {
  const int descriptor = WakeDescriptor();
  pollfd watched = {descriptor, POLLIN, 0};
  return descriptor >= 0 && poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN) != 0;
}

// The frame pacing's wait: the rest of a frame slept, ended at once when
// input arrives for the board window, and by the wake below.
#pragma once

#include <cstdint>

struct SDL_Window;

// What the wait watches for the window's input: the X connection's
// descriptor (-1 under another video driver, where the wait only sleeps);
// on Windows 0, the thread's message queue.
int InputDescriptor(SDL_Window* window);

// Sleeps for nanoseconds, or less when descriptor (from InputDescriptor)
// has input to read or, with udpPort a port of desktop/udp_port.h (-1 for
// none), when a datagram arrives there, or, with wake, while the wake is
// set.
void WaitForInput(std::uint64_t nanoseconds, int descriptor, int udpPort, bool wake);

// The wake: set by a thread of the board's own when something arrived
// that the next frame acts on (a MIDI message queued), cleared by the
// frame once it has taken all that waited. Neither ever waits; both may be
// called from any thread, and setting it again while set changes nothing.
void SetInputWake();
void ClearInputWake();
// The wake is set now (left as it is).
bool InputWakeSet();

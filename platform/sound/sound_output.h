// The audio device the mixer plays through, and the decode thread's place
// among the system's threads: the one place the sound engine meets SDL.
#pragma once

#include <cstdint>

struct SoundMixer;

// Opens the default device for the mixer's format (kMixBufferFrames a
// buffer, named after the program) and starts it mixing. Only the rate may differ
// from what is asked; false when there is no such device.
bool OpenSoundOutput(SoundMixer* mixer, int* rate, std::uint16_t* format, int* channels);
// Closes the device: once this returns the mixer is never called again.
// It waits about a second at most: a device whose close does not end by
// then (a hung sound server) is left to end with the process.
void CloseSoundOutput();
// True once a close was left unfinished: the audio subsystem must then not
// be shut down (it would wait for the same device again).
bool SoundOutputLeftOpen();
// Called by the decode thread on itself: runs it ahead of the system's
// ordinary threads where an unprivileged program may ask for that (a nice
// value of -10, directly or through RealtimeKit, on Linux; the highest
// normal priority on Windows); otherwise it stays as it is. No other
// thread is changed.
void RaiseDecodeThreadPriority();

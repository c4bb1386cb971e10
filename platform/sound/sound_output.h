// The audio device the mixer plays through: the one place the sound engine
// meets SDL.
#pragma once

#include <cstdint>

struct SoundMixer;

// Opens the default device for the mixer's format (about 10 ms a buffer,
// named after the program) and starts it mixing. Only the rate may differ
// from what is asked; false when there is no such device.
bool OpenSoundOutput(SoundMixer* mixer, int* rate, std::uint16_t* format, int* channels);
// Closes the device: once this returns the mixer is never called again.
// It waits about a second at most: a device whose close does not end by
// then (a hung sound server) is left to end with the process.
void CloseSoundOutput();
// True once a close was left unfinished: the audio subsystem must then not
// be shut down (it would wait for the same device again).
bool SoundOutputLeftOpen();

// Opening and closing the one audio device of the run; called by the kit.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens the device (low latency, named after the program). False when there
// is no usable device: every sound operation then returns -1.
bool OpenSoundDevice();
// The open device's rate, sample format (an SDL_AudioFormat) and channels;
// false when no device is open.
bool QuerySoundDevice(int* rate, std::uint16_t* format, int* channels);
// Stops every sound, frees every sound and closes the device.
void CloseSoundDevice();
// Called as each frame is shown: the first one drops prefetched sounds that
// nobody took.
void SoundFrameShown();
// Decoded sample bytes every loaded sound keeps in memory.
std::size_t HeldSoundBytes();

// Opening and closing the one audio device of the run; called by the kit.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens the outputs (low latency, named after the program; see
// sound_output.h). A missing device is no failure: sounds load and play
// on a clock until one appears. True once open.
bool OpenSoundDevice();
// The rate sounds are mixed at (the main device's, or kMixFrequency when
// the run started without one), the sample format (kMixFormat) and
// channels; false when the outputs are not open.
bool QuerySoundDevice(int* rate, std::uint16_t* format, int* channels);
// Stops every sound, frees every sound and closes the device.
void CloseSoundDevice();
// Called as each frame is shown: the first one drops prefetched sounds that
// nobody took.
void SoundFrameShown();
// Begins decoding the files in the background for the LoadSound calls that
// follow (see PrefetchSounds). False when the device is not open or the
// list is not one.
bool PrefetchSoundFiles(const char* const* paths, int count);
// Decoded sample bytes every loaded sound keeps in memory.
std::size_t HeldSoundBytes();

// ---- for tests: the mix paced by the caller --------------------------------

// Asked before OpenSoundDevice: the next open starts no device and no audio
// thread (the rate is kMixFrequency); nothing is mixed until the caller
// asks for each buffer with MixSoundDevice.
void SetSoundDeviceStepped(bool stepped);
// Mixes the next frames into out (interleaved stereo), as the device's
// callback would. False unless the device is open stepped.
bool MixSoundDevice(std::int16_t* out, int frames);
// The same for the cue output (previews).
bool MixSoundCueDevice(std::int16_t* out, int frames);
// Whether every voice playing from its file has frames decoded ahead (or
// needs none): mixed now, no ring would run dry.
bool SoundStreamsReady(int frames);

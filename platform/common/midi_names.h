// The names MIDI ports are known by. The system's port names carry numbers
// that change from one plug-in to the next (the ALSA sequencer's "20:0",
// WinMM's index); the board keeps a port by its name without them, and
// pairs an input with the output of the same device.
#pragma once

#include <cstddef>

// The port's name without the system's numbers at its end (" 20:0", " 1").
void StableMidiName(const char* port, char* name, std::size_t size);
// The device a port belongs to: the part of its stable name before the
// first ':' (ALSA's client, JACK's client), or the whole stable name.
void MidiDeviceOf(const char* port, char* device, std::size_t size);

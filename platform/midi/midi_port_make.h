// RtMidi's ports made without a word on standard error: a port made just as
// the system's MIDI service goes away (a JACK server stopped between the
// board's look and the port) warns there before an error callback can be
// set, and the board says what it has to say itself. Each comes with its
// error callback set to one that keeps quiet. On the MIDI worker only.
#pragma once

#include <RtMidi.h>

RtMidiIn* MakeMidiIn(RtMidi::Api api, const char* clientName);
RtMidiOut* MakeMidiOut(RtMidi::Api api, const char* clientName);

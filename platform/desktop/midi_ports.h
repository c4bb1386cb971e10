// MIDI controllers through the system's MIDI service (RtMidi: the ALSA
// sequencer or JACK on Linux, WinMM on Windows). A worker of its own lists
// the ports, opens the inputs asked for by name (and the output of the same
// device, for pad lights), sends what the frame queued and notices a device
// that went away and came back; the frame only takes what was received and
// queues what it sends (platform.h, "MIDI controllers"), never waiting.
#pragma once

// Ends the worker and closes every port; at the kit's end.
void StopMidiPorts();

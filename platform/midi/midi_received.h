// The messages received from the MIDI inputs, waiting for the frame: one
// queue per input, filled by the thread the system delivers that input's
// messages on and emptied by the frame (platform.h's TakeMidiMessage),
// without a lock. A message queued sets the frame's wake (desktop/
// input_wait.h), so that the board acts on it at once, as on a press; the
// frame's drain clears it once nothing waits.
#pragma once

// Queues a message of input (0..kMidiInputsMost-1): false when it was
// dropped (no such input, no short message, or its queue is full).
bool QueueMidiMessage(int input, const unsigned char* bytes, int length);

// The MIDI ports of a Windows build made without RtMidi: no input is
// offered, nothing is received and nothing sent.
#include "platform/desktop/midi_ports.h"
#include "platform/platform.h"

int MidiSystemsToChoose() {
  return 0;
}

int ListMidiInputs(char (*)[kMidiNameLength], int) {
  return 0;
}

void ListenToMidiInputs(int, const char (*)[kMidiNameLength], int) {}

int MidiInputOpen(int, int* openings) {
  if (openings != nullptr) *openings = 0;
  return 0;
}

int MidiInputHasLights(int) {
  return 0;
}

int TakeMidiMessage(MidiMessage*) {
  return 0;
}

void SendMidiToInput(int, const unsigned char*, int) {}

void StopMidiPorts() {}

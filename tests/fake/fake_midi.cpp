// The fake's MIDI ports: inputs and messages set up by the test, what the
// board listened to and sent recorded.
#include <cstring>

#include "fake/fake_platform.h"

int MidiSystemsToChoose() {
  return 1;
}

// Copies at most most names. A name that fills its slot is cut to kMidiNameLength - 1 bytes, and
// the last byte is set by hand because strncpy leaves a cut name unterminated.
int ListMidiInputs(char (*names)[kMidiNameLength], int most) {
  int count = 0;
  for (const std::string& name : fake.midiOffered) {
    if (count >= most) break;
    std::strncpy(names[count], name.c_str(), kMidiNameLength - 1);
    names[count][kMidiNameLength - 1] = '\0';
    ++count;
  }
  return count;
}

void ListenToMidiInputs(int system, const char (*names)[kMidiNameLength], int count) {
  fake.midiSystem = system;
  fake.midiListened.clear();
  for (int i = 0; i < count; ++i) fake.midiListened.emplace_back(names[i]);
}

// openings is written for a closed input too, but is left alone when the number is out of range.
int MidiInputOpen(int input, int* openings) {
  if (input < 0 || input >= kMidiInputsMost) return 0;
  if (openings != nullptr) *openings = fake.midiOpenings[input];
  return fake.midiOpenings[input] > 0 ? 1 : 0;
}

int MidiInputHasLights(int input) {
  return input >= 0 && input < kMidiInputsMost ? fake.midiLights[input] : 0;
}

// Hands over the oldest message and removes it; with none waiting, *message is untouched.
int TakeMidiMessage(MidiMessage* message) {
  if (fake.midiReceived.empty()) return 0;
  *message = fake.midiReceived.front();
  fake.midiReceived.pop_front();
  return 1;
}

// MidiInputHasLights also checks the range, so a bad number is dropped without a record.
void SendMidiToInput(int input, const unsigned char* bytes, int length) {
  if (MidiInputHasLights(input) == 0) return;
  fake.midiSent.emplace_back(input, std::vector<unsigned char>(bytes, bytes + length));
}

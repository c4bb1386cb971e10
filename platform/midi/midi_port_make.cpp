#include "platform/midi/midi_port_make.h"

#include <iostream>
#include <streambuf>
#include <string>

namespace {

void Quiet(RtMidiError::Type, const std::string&, void*) {}

// RtMidi writes its warnings to std::cerr, which nothing else in the
// program uses: while a port is made, that stream goes nowhere.
template <typename Port>
Port* MakeQuietly(RtMidi::Api api, const char* clientName) {
  std::streambuf* kept = std::cerr.rdbuf(nullptr);
  Port* port = nullptr;
  try {
    port = new Port(api, clientName);
    port->setErrorCallback(Quiet, nullptr);
  } catch (const RtMidiError&) {
    delete port;
    port = nullptr;
  }
  std::cerr.rdbuf(kept);
  std::cerr.clear();
  return port;
}

}  // namespace

RtMidiIn* MakeMidiIn(RtMidi::Api api, const char* clientName) {
  return MakeQuietly<RtMidiIn>(api, clientName);
}

RtMidiOut* MakeMidiOut(RtMidi::Api api, const char* clientName) {
  return MakeQuietly<RtMidiOut>(api, clientName);
}

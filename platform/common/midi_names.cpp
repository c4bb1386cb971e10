/*
 * Scans a port name backwards over its digits to drop the system's numbers, then copies the rest,
 * cut to fit the caller's buffer. MidiDeviceOf starts from that result and ends it at the first
 * ':'.
 */
#include "platform/common/midi_names.h"

#include <cstring>

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Where a run of digits ending just before end begins (end when none).
std::size_t DigitsBefore(const char* text, std::size_t end) {
  while (end > 0 && IsDigit(text[end - 1])) --end;
  return end;
}

void CopyBounded(const char* text, std::size_t length, char* out, std::size_t size) {
  // Without this, size - 1 below would wrap, and there is no room even for the '\0'.
  if (size == 0) return;
  if (length >= size) length = size - 1;
  std::memcpy(out, text, length);
  out[length] = '\0';
}

}  // namespace

void StableMidiName(const char* port, char* name, std::size_t size) {
  std::size_t length = std::strlen(port);
  // " client:port" as the ALSA sequencer numbers it.
  std::size_t start = DigitsBefore(port, length);
  // In "Pad:Pad MIDI 1 20:0" start finds the "0" and clientStart the "20", which leaves "Pad:Pad
  // MIDI 1"; the "1" stays, as only one branch runs.
  if (start < length && start > 0 && port[start - 1] == ':') {
    const std::size_t clientStart = DigitsBefore(port, start - 1);
    if (clientStart < start - 1 && clientStart > 0 && port[clientStart - 1] == ' ') {
      length = clientStart - 1;
    }
  } else if (start < length && start > 0 && port[start - 1] == ' ') {
    // " 1" as WinMM's index.
    length = start - 1;
  }
  while (length > 0 && port[length - 1] == ' ') --length;
  CopyBounded(port, length, name, size);
}

void MidiDeviceOf(const char* port, char* device, std::size_t size) {
  char stable[256];
  StableMidiName(port, stable, sizeof stable);
  const char* colon = std::strchr(stable, ':');
  const std::size_t length =
      colon != nullptr ? static_cast<std::size_t>(colon - stable) : std::strlen(stable);
  CopyBounded(stable, length, device, size);
}

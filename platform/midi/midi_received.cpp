#include "platform/midi/midi_received.h"

#include <array>
#include <atomic>
#include <cstring>

#include "platform/desktop/input_wait.h"
#include "platform/platform.h"

namespace {

constexpr std::size_t kRingSize = 512;  // messages held per input, a power of two

// One producer (the input's delivering thread), one consumer (the frame).
struct Ring {
  std::array<MidiMessage, kRingSize> messages;
  std::atomic<std::size_t> head{0};  // next to write
  std::atomic<std::size_t> tail{0};  // next to read
};

Ring rings[kMidiInputsMost];

bool TakeFromRings(MidiMessage* message) {
  for (Ring& ring : rings) {
    const std::size_t tail = ring.tail.load(std::memory_order_relaxed);
    if (tail == ring.head.load(std::memory_order_acquire)) continue;
    *message = ring.messages[tail % kRingSize];
    ring.tail.store(tail + 1, std::memory_order_release);
    return true;
  }
  return false;
}

}  // namespace

bool QueueMidiMessage(int input, const unsigned char* bytes, int length) {
  if (input < 0 || input >= kMidiInputsMost || bytes == nullptr || length <= 0 ||
      length > kMidiBytesMost)
    return false;
  Ring& ring = rings[input];
  const std::size_t head = ring.head.load(std::memory_order_relaxed);
  if (head - ring.tail.load(std::memory_order_acquire) >= kRingSize) return false;
  MidiMessage& slot = ring.messages[head % kRingSize];
  slot.input = input;
  slot.length = length;
  std::memcpy(slot.bytes, bytes, static_cast<std::size_t>(length));
  ring.head.store(head + 1, std::memory_order_release);
  SetInputWake();
  return true;
}

int TakeMidiMessage(MidiMessage* message) {
  if (TakeFromRings(message)) return 1;
  // Nothing waits: the wake is cleared, then the queues are looked at once
  // more, for a message queued while it was cleared (its wake may be gone
  // with the clear; the message is not).
  ClearInputWake();
  return TakeFromRings(message) ? 1 : 0;
}

/*
 * Turns MIDI bytes into events, and events into the button or level strip they reach. FeedMidiByte
 * gathers bytes until a message is whole, and ResolveMidiEvent then looks for a learned binding
 * before it falls back on the defaults. The learned table is a packed array whose count alone says
 * which entries are live; learning keeps one binding for each source and each target. The same
 * bindings are written and read as text lines, with channels counted from 1 there and from 0 in
 * memory.
 */
#include "board/midi_bindings.h"

#include <cstdio>
#include <cstring>

#include "slots/slot.h"

namespace {

bool SameSource(const MidiBinding& a, const MidiBinding& b) {
  return a.kind == b.kind && a.channel == b.channel && a.number == b.number;
}

bool SameTarget(const MidiBinding& a, const MidiBinding& b) {
  // Each strip is a single target, so the slot number matters only between two buttons.
  return a.target == b.target && (a.target != MidiTarget::kButton || a.slotNumber == b.slotNumber);
}

void RemoveBinding(MidiSetup* setup, int index) {
  for (int i = index; i + 1 < setup->bindingCount; ++i) setup->bindings[i] = setup->bindings[i + 1];
  --setup->bindingCount;
}

MidiBinding DefaultBinding(const MidiEvent& event, int pageIndex) {
  MidiBinding binding{};
  binding.channel = event.channel;
  binding.number = event.number;
  if (event.kind == MidiEventKind::kNoteOn) {
    binding.kind = MidiKind::kNote;
    // Note 41 on page index 2 is position 5, which gives slot 2 * 20 + 5 + 1 = 46. A note outside
    // the pads keeps the zeroed target, kNone.
    const int position = event.number - kFirstPadNote;
    if (position >= 0 && position < kSlotsPerPage && pageIndex >= 0 && pageIndex < kPageCount) {
      binding.target = MidiTarget::kButton;
      binding.slotNumber = pageIndex * kSlotsPerPage + position + 1;
    }
  } else if (event.kind == MidiEventKind::kController) {
    binding.kind = MidiKind::kController;
    if (event.number == kMainLevelController) binding.target = MidiTarget::kMainLevel;
    if (event.number == kPage6LevelController) binding.target = MidiTarget::kPage6Level;
  }
  return binding;
}

}  // namespace

bool FeedMidiByte(MidiParser* parser, unsigned char next, MidiEvent* event) {
  if (next >= 0xF8) return false;  // real time: may come anywhere, changes nothing
  if (next >= 0xF0) {
    // System exclusive and system common messages: their data is skipped,
    // and they end the running status; the end of an exclusive ends it.
    parser->status = 0;
    parser->count = 0;
    parser->skipping = next != 0xF7;
    return false;
  }
  if (next >= 0x80) {
    // Kept after the message ends, so that later data bytes can follow without a new status byte.
    parser->status = next;
    parser->count = 0;
    parser->skipping = false;
    return false;
  }
  // Data inside a skipped message, or before any status byte, belongs to nothing and is dropped.
  if (parser->skipping || parser->status == 0) return false;
  parser->data[parser->count++] = next;
  const int type = parser->status & 0xF0;
  // Program change and channel pressure carry one data byte, the other channel messages two.
  // Messages that are not reported are still counted off in full, or the data after them would be
  // paired wrongly.
  const int needed = type == 0xC0 || type == 0xD0 ? 1 : 2;
  if (parser->count < needed) return false;
  parser->count = 0;  // the next data bytes run on under the same status
  // These fields are written even when the message turns out to be one that returns false, so the
  // caller may use the event only after true.
  event->channel = parser->status & 0x0F;
  event->number = parser->data[0];
  event->value = needed == 2 ? parser->data[1] : 0;
  switch (type) {
    case 0x80:
      event->kind = MidiEventKind::kNoteOff;
      return true;
    case 0x90:
      // The bytes 0x90 36 100 40 0 give a note on for 36 at velocity 100, then a note off for 40
      // under the same status.
      event->kind = event->value == 0 ? MidiEventKind::kNoteOff : MidiEventKind::kNoteOn;
      return true;
    case 0xB0:
      event->kind = MidiEventKind::kController;
      return true;
    default:
      return false;
  }
}

MidiBinding ResolveMidiEvent(const MidiSetup& setup, const MidiEvent& event, int pageIndex) {
  if (event.kind == MidiEventKind::kNoteOff) return MidiBinding{};
  const MidiKind kind =
      event.kind == MidiEventKind::kController ? MidiKind::kController : MidiKind::kNote;
  // The first match wins, whatever its target, and hides the default for that note or controller.
  for (int i = 0; i < setup.bindingCount; ++i) {
    const MidiBinding& binding = setup.bindings[i];
    if (binding.kind == kind && binding.channel == event.channel &&
        binding.number == event.number) {
      return binding;
    }
  }
  return DefaultBinding(event, pageIndex);
}

bool LearnMidiBinding(MidiSetup* setup, const MidiBinding& binding) {
  if (binding.target == MidiTarget::kNone) return false;
  // Runs from the end because RemoveBinding moves later entries down: those have been looked at
  // already, while a forward loop would skip the one that moved into place i.
  for (int i = setup->bindingCount - 1; i >= 0; --i) {
    if (SameSource(setup->bindings[i], binding) || SameTarget(setup->bindings[i], binding)) {
      RemoveBinding(setup, i);
    }
  }
  // Tested after the removals, so a full table can still rebind a known source or target. A
  // refusal here means nothing was removed.
  if (setup->bindingCount >= kMidiBindingsMost) return false;
  setup->bindings[setup->bindingCount++] = binding;
  return true;
}

void ClearMidiBindings(MidiSetup* setup) {
  setup->bindingCount = 0;
}

bool FormatMidiBinding(const MidiBinding& binding, char* text, std::size_t size) {
  const char* kind = binding.kind == MidiKind::kNote ? "note" : "cc";
  int written = 0;
  switch (binding.target) {
    case MidiTarget::kButton:
      written = std::snprintf(text, size, "%s %d %d button %d", kind, binding.channel + 1,
                              binding.number, binding.slotNumber);
      break;
    case MidiTarget::kMainLevel:
    case MidiTarget::kPage6Level:
      written =
          std::snprintf(text, size, "%s %d %d strip %s", kind, binding.channel + 1, binding.number,
                        binding.target == MidiTarget::kMainLevel ? "main" : "page6");
      break;
    case MidiTarget::kNone:
      return false;
  }
  // snprintf returns the length the whole text needs, so a result of size or more means it was cut
  // short.
  return written > 0 && static_cast<std::size_t>(written) < size;
}

bool ParseMidiBinding(const char* text, MidiBinding* binding) {
  char kind[8];
  char target[8];
  char what[8];
  int channel = 0;
  int number = 0;
  int length = 0;
  // Filled apart from *binding, which stays untouched when the text is refused.
  MidiBinding read{};
  // %n is not counted among the four fields. It leaves in length the place where the target's own
  // argument starts, past the spaces.
  if (std::sscanf(text, "%7s %d %d %7s %n", kind, &channel, &number, target, &length) != 4) {
    return false;
  }
  if (std::strcmp(kind, "note") == 0) {
    read.kind = MidiKind::kNote;
  } else if (std::strcmp(kind, "cc") == 0) {
    read.kind = MidiKind::kController;
  } else {
    return false;
  }
  if (channel < 1 || channel > kMidiChannels || number < 0 || number >= kMidiNumbers) return false;
  read.channel = channel - 1;
  read.number = number;
  const char* rest = text + length;
  int end = 0;
  if (std::strcmp(target, "button") == 0) {
    int slot = 0;
    // Only spaces may follow the number: "7" and "7 " are read, "7x" is refused.
    if (std::sscanf(rest, "%d %n", &slot, &end) != 1 || rest[end] != '\0') return false;
    if (slot < 1 || slot > kSlotCount) return false;
    read.target = MidiTarget::kButton;
    read.slotNumber = slot;
  } else if (std::strcmp(target, "strip") == 0) {
    if (std::sscanf(rest, "%7s %n", what, &end) != 1 || rest[end] != '\0') return false;
    if (std::strcmp(what, "main") == 0) {
      read.target = MidiTarget::kMainLevel;
    } else if (std::strcmp(what, "page6") == 0) {
      read.target = MidiTarget::kPage6Level;
    } else {
      return false;
    }
  } else {
    return false;
  }
  *binding = read;
  return true;
}

int FindMidiInput(const MidiSetup& setup, const char* name) {
  for (int i = 0; i < setup.inputCount; ++i) {
    if (std::strcmp(setup.inputs[i], name) == 0) return i;
  }
  return -1;
}

bool SetMidiInputOn(MidiSetup* setup, const char* name, bool on) {
  const int index = FindMidiInput(*setup, name);
  if (!on) {
    // Turning off a name that is not listed counts as done, as does turning on one that is.
    if (index < 0) return true;
    for (int i = index; i + 1 < setup->inputCount; ++i) {
      // Later names move down one place and keep their order, so their indexes change.
      std::memcpy(setup->inputs[i], setup->inputs[i + 1], kMidiNameLength);
    }
    --setup->inputCount;
    return true;
  }
  if (index >= 0) return true;
  if (setup->inputCount >= kMidiInputsMost || name[0] == '\0') return false;
  std::snprintf(setup->inputs[setup->inputCount], kMidiNameLength, "%s", name);
  ++setup->inputCount;
  return true;
}

int PadLightVelocity(int lights, PadLight light) {
  // APC mini: 0 off, 1 green, 3 red, 4 red blinking. Launchpad (Mini mk3,
  // X, Pro mk3 in programmer mode): the palette's 0 off, 21 green, 5 red,
  // 9 orange.
  static constexpr int kApcMini[] = {0, 1, 3, 4};
  static constexpr int kLaunchpad[] = {0, 21, 5, 9};
  // Indexes both tables by the order of PadLight, so a new state needs an entry in each. kPlaying
  // gives 5 for the Launchpad and 3 for any other table number.
  const int index = static_cast<int>(light);
  return lights == kLightsLaunchpad ? kLaunchpad[index] : kApcMini[index];
}

// What MIDI controllers play on the board: the notes and controllers bound
// to buttons and to the two level strips, the bytes they arrive as, and the
// pad lights sent back. With nothing learned, notes 36..55 play the page's
// 20 buttons in the board's reading order (36 the top left, 40 the top
// right, 41 the second row's left, 55 the bottom right), controller 7 sets
// the level of pages 1-5 and controller 8 that of page 6, on any channel.
#pragma once

#include <cstddef>

#include "platform/platform.h"

constexpr int kMidiBindingsMost = 128;
constexpr int kFirstPadNote = 36;
constexpr int kMainLevelController = 7;
constexpr int kPage6LevelController = 8;
constexpr int kMidiChannels = 16;
constexpr int kMidiNumbers = 128;

enum class MidiKind { kNote, kController };
enum class MidiTarget { kNone, kButton, kMainLevel, kPage6Level };

struct MidiBinding {
  MidiKind kind;
  int channel;  // 0..15 (channel 1..16)
  int number;   // note or controller, 0..127
  MidiTarget target;
  int slotNumber;  // kButton: 1..120
};

// The pad colour tables (midi.lights).
constexpr int kLightsApcMini = 0;
constexpr int kLightsLaunchpad = 1;

// Kept in the board's own file (midi.* keys). All zero is the setup of a
// new board: the system chosen by itself, the APC mini's colours, no input,
// nothing learned.
struct MidiSetup {
  int system;
  int lights;
  int inputCount;  // the inputs listened to, by name
  char inputs[kMidiInputsMost][kMidiNameLength];
  int bindingCount;  // learned
  MidiBinding bindings[kMidiBindingsMost];
};

// A byte stream as a MIDI input sends it, read into events: running status,
// real-time bytes in the middle of a message, system exclusive and other
// system messages (skipped) are taken as the standard says.
struct MidiParser {
  unsigned char status = 0;  // the running status, 0 none
  unsigned char data[2] = {};
  int count = 0;          // data bytes held
  bool skipping = false;  // in a system message: its data bytes are skipped
};

enum class MidiEventKind { kNoteOn, kNoteOff, kController };

struct MidiEvent {
  MidiEventKind kind = MidiEventKind::kNoteOn;
  int channel = 0;
  int number = 0;
  int value = 0;  // velocity or controller value
};

// Takes one byte: true when it ended a note on (velocity above 0), a note off
// (or a note on at velocity 0) or a controller change, in *event.
bool FeedMidiByte(MidiParser* parser, unsigned char next, MidiEvent* event);

// What an event on the page shown reaches: a learned binding of its
// note or controller and channel, else the defaults; target kNone when
// none. A note off reaches nothing.
MidiBinding ResolveMidiEvent(const MidiSetup& setup, const MidiEvent& event, int pageIndex);
// A learned binding, in place of any binding of the same note or
// controller and channel and of any binding to the same target; false when
// the table is full.
bool LearnMidiBinding(MidiSetup* setup, const MidiBinding& binding);
void ClearMidiBindings(MidiSetup* setup);

// "note 1 36 button 7", "cc 1 7 strip main", "cc 2 10 strip page6" (the
// channel 1..16); false when it does not fit or does not read.
bool FormatMidiBinding(const MidiBinding& binding, char* text, std::size_t size);
bool ParseMidiBinding(const char* text, MidiBinding* binding);

// An input's name in the setup's list: its index, or -1.
int FindMidiInput(const MidiSetup& setup, const char* name);
// Adds or removes a name; adding fails when the list is full.
bool SetMidiInputOn(MidiSetup* setup, const char* name, bool on);

// A pad's light: its button's state.
enum class PadLight { kEmpty, kLoaded, kPlaying, kWarning };
// The note velocity that shows the light on the table's controllers.
int PadLightVelocity(int lights, PadLight light);

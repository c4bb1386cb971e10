// MIDI controllers: the bytes read into events, what they are bound to,
// the learn flow, the pad lights sent back and the setup kept in the
// board's own file.
#include <string>
#include <vector>

#include "app/show_file.h"
#include "board/midi_bindings.h"
#include "board/midi_control.h"
#include "board/window_keys.h"
#include "board_fixture.h"
#include "persistence/show_text.h"
#include "platform/common/midi_names.h"
#include "slots/slot.h"

namespace {

// The fields of a MidiEvent as a plain aggregate, so that the tables below can list expected
// events in braces.
struct Heard {
  MidiEventKind kind;
  int channel;
  int number;
  int value;
};

// Each call starts a new parser, so no running status leaks from one case into the next.
// FeedMidiByte answers true only for the byte that completes an event; before that, event holds
// nothing to read.
std::vector<Heard> Read(const std::vector<int>& bytes) {
  MidiParser parser;
  std::vector<Heard> heard;
  for (int byte : bytes) {
    MidiEvent event;
    if (FeedMidiByte(&parser, static_cast<unsigned char>(byte), &event)) {
      heard.push_back({event.kind, event.channel, event.number, event.value});
    }
  }
  return heard;
}

constexpr MidiEventKind kOn = MidiEventKind::kNoteOn;
constexpr MidiEventKind kOff = MidiEventKind::kNoteOff;
constexpr MidiEventKind kCc = MidiEventKind::kController;

// One stream of raw bytes and the events it must give, in order. Channels count from 0 here, as in
// the low four bits of a status byte: 0x9F is channel 15, which players call 16.
struct StreamCase {
  const char* what;
  std::vector<int> bytes;
  std::vector<Heard> heard;
};

// Running status lets data bytes reuse the last channel status: 0x90, 36, 100, 37, 90 is two note
// ons. Clock (0xF8) and active sensing (0xFE) may fall inside a message without disturbing it.
// Sysex and song position cancel the running status, so the 37, 100 or 36, 100 after them gives no
// event.
TEST(MidiParser, StreamsAreReadAsTheStandardSays) {
  const StreamCase cases[] = {
      {"note on", {0x90, 36, 100}, {{kOn, 0, 36, 100}}},
      {"velocity 0 is a note off", {0x90, 36, 0}, {{kOff, 0, 36, 0}}},
      {"note off", {0x80, 36, 64}, {{kOff, 0, 36, 64}}},
      {"channel 16", {0x9F, 40, 1}, {{kOn, 15, 40, 1}}},
      {"running status",
       {0x90, 36, 100, 37, 90, 36, 0},
       {{kOn, 0, 36, 100}, {kOn, 0, 37, 90}, {kOff, 0, 36, 0}}},
      {"controller with running status", {0xB2, 7, 10, 7, 20}, {{kCc, 2, 7, 10}, {kCc, 2, 7, 20}}},
      {"clock inside a message", {0x90, 0xF8, 36, 0xFE, 100}, {{kOn, 0, 36, 100}}},
      {"data before any status", {36, 100, 0x90, 38, 5}, {{kOn, 0, 38, 5}}},
      {"sysex is skipped and ends the running status",
       {0x90, 36, 100, 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 37, 100},
       {{kOn, 0, 36, 100}}},
      {"a status byte cuts a message short", {0x90, 36, 0xB0, 7, 64}, {{kCc, 0, 7, 64}}},
      {"program change takes one data byte", {0xC0, 5, 0x90, 36, 1}, {{kOn, 0, 36, 1}}},
      {"pitch bend is not acted on", {0xE0, 0, 64}, {}},
      {"song position is skipped", {0xF2, 1, 2, 36, 100}, {}},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Heard> heard = Read(c.bytes);
    // An assert and not an expect, because the loop below indexes both lists with the same i.
    ASSERT_EQ(heard.size(), c.heard.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
      EXPECT_EQ(heard[i].kind, c.heard[i].kind);
      EXPECT_EQ(heard[i].channel, c.heard[i].channel);
      EXPECT_EQ(heard[i].number, c.heard[i].number);
      EXPECT_EQ(heard[i].value, c.heard[i].value);
    }
  }
}

// slotNumber is compared only where the target is kButton; the 0 in the other rows is a filler.
struct ResolveCase {
  MidiEventKind kind;
  int channel;
  int number;
  int page;
  MidiTarget target;
  int slotNumber;
};

// With nothing learned, notes 36 to 55 are the twenty buttons of the page shown, and the button is
// number - 36 + 1 + page * 20, with pages counted from 0. Note 44 on page 2 gives 8 + 1 + 40 = 49,
// and note 55 on page 5 gives 19 + 1 + 100 = 120. Controllers 7 and 8 set the two levels on
// whatever channel they come.
TEST(MidiBindings, DefaultsPlayThePageShownAndSetTheStrips) {
  const MidiSetup none{};
  const ResolveCase cases[] = {
      {kOn, 0, 36, 0, MidiTarget::kButton, 1},   // top left
      {kOn, 0, 40, 0, MidiTarget::kButton, 5},   // top right
      {kOn, 0, 41, 0, MidiTarget::kButton, 6},   // second row, left
      {kOn, 0, 55, 0, MidiTarget::kButton, 20},  // bottom right
      {kOn, 9, 36, 0, MidiTarget::kButton, 1},   // any channel
      {kOn, 0, 36, 2, MidiTarget::kButton, 41},
      {kOn, 0, 44, 2, MidiTarget::kButton, 49},
      {kOn, 0, 55, 5, MidiTarget::kButton, 120},
      {kOn, 0, 35, 0, MidiTarget::kNone, 0},
      {kOn, 0, 56, 0, MidiTarget::kNone, 0},
      {kOff, 0, 36, 0, MidiTarget::kNone, 0},
      {kCc, 0, 7, 0, MidiTarget::kMainLevel, 0},
      {kCc, 4, 7, 5, MidiTarget::kMainLevel, 0},
      {kCc, 0, 8, 0, MidiTarget::kPage6Level, 0},
      {kCc, 0, 36, 0, MidiTarget::kNone, 0},  // a controller numbered as a pad is no pad
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " channel "
                                    << c.channel << " number " << c.number << " page " << c.page);
    MidiEvent event;
    event.kind = c.kind;
    event.channel = c.channel;
    event.number = c.number;
    event.value = 100;
    const MidiBinding binding = ResolveMidiEvent(none, event, c.page);
    EXPECT_EQ(binding.target, c.target);
    if (c.target == MidiTarget::kButton) {
      EXPECT_EQ(binding.slotNumber, c.slotNumber);
    }
  }
}

// The channel counts from 0, as in an event, although the text form of a binding counts it from 1.
// A binding to a strip has no button, so its callers pass 0 as the slot.
MidiBinding Bind(MidiKind kind, int channel, int number, MidiTarget target, int slot) {
  MidiBinding binding{};
  binding.kind = kind;
  binding.channel = channel;
  binding.number = number;
  binding.target = target;
  binding.slotNumber = slot;
  return binding;
}

// A learned binding matches its exact channel, unlike the defaults, which take any. Learning keeps
// at most one binding for a source and one for a target, so a new one can push out an older one on
// either ground.
TEST(MidiBindings, LearnedBindingsComeFirstAndReplaceOnePerSourceAndTarget) {
  MidiSetup setup{};
  ASSERT_TRUE(LearnMidiBinding(&setup, Bind(MidiKind::kNote, 1, 36, MidiTarget::kButton, 77)));
  MidiEvent event;
  event.kind = kOn;
  event.channel = 1;
  event.number = 36;
  event.value = 127;
  EXPECT_EQ(ResolveMidiEvent(setup, event, 0).slotNumber, 77);
  event.channel = 0;
  EXPECT_EQ(ResolveMidiEvent(setup, event, 0).slotNumber, 1) << "other channels keep the default";

  // The same pad learned again moves; the same button learned again takes
  // the new pad in place of the old.
  ASSERT_TRUE(LearnMidiBinding(&setup, Bind(MidiKind::kNote, 1, 36, MidiTarget::kButton, 78)));
  // Same source, new target: the entry for note 36 on channel 1 is replaced and not joined by a
  // second.
  EXPECT_EQ(setup.bindingCount, 1);
  EXPECT_EQ(setup.bindings[0].slotNumber, 78);
  ASSERT_TRUE(
      LearnMidiBinding(&setup, Bind(MidiKind::kController, 0, 20, MidiTarget::kButton, 78)));
  // Same target, new source: button 78 now belongs to controller 20 and the note's entry is gone,
  // so the count stays at 1.
  ASSERT_EQ(setup.bindingCount, 1);
  EXPECT_EQ(setup.bindings[0].kind, MidiKind::kController);
  ASSERT_TRUE(
      LearnMidiBinding(&setup, Bind(MidiKind::kController, 0, 21, MidiTarget::kMainLevel, 0)));
  EXPECT_EQ(setup.bindingCount, 2);
  // A binding with no target is refused and must not take up an entry.
  EXPECT_FALSE(LearnMidiBinding(&setup, Bind(MidiKind::kNote, 0, 1, MidiTarget::kNone, 0)));

  // Offers more bindings than there is room for. i / 100 and i % 100 make every source in the loop
  // different, while the buttons repeat after 120 and then replace earlier entries. That is why
  // the count is checked only against its upper bound.
  for (int i = 0; i < kMidiBindingsMost + 5; ++i) {
    LearnMidiBinding(&setup,
                     Bind(MidiKind::kNote, i / 100, i % 100, MidiTarget::kButton, i % 120 + 1));
  }
  EXPECT_LE(setup.bindingCount, kMidiBindingsMost);
  ClearMidiBindings(&setup);
  EXPECT_EQ(setup.bindingCount, 0);
  // The event is still note 36 on channel 0, so with every learned binding cleared the default
  // answers again with button 1.
  EXPECT_EQ(ResolveMidiEvent(setup, event, 0).slotNumber, 1);
}

// Formatting and parsing must be exact inverses for valid bindings, since this text is what the
// board's file stores. The good rows sit at the ends of the ranges: channels 0 and 15, numbers 0
// and 127, button 120.
TEST(MidiBindings, TheirTextReadsBackAndNothingElseReads) {
  const MidiBinding good[] = {
      Bind(MidiKind::kNote, 0, 36, MidiTarget::kButton, 7),
      Bind(MidiKind::kNote, 15, 127, MidiTarget::kButton, 120),
      Bind(MidiKind::kController, 0, 7, MidiTarget::kMainLevel, 0),
      Bind(MidiKind::kController, 3, 0, MidiTarget::kPage6Level, 0),
  };
  for (const MidiBinding& binding : good) {
    char text[64];
    ASSERT_TRUE(FormatMidiBinding(binding, text, sizeof text));
    SCOPED_TRACE(text);
    MidiBinding back{};
    ASSERT_TRUE(ParseMidiBinding(text, &back));
    EXPECT_EQ(back.kind, binding.kind);
    EXPECT_EQ(back.channel, binding.channel);
    EXPECT_EQ(back.number, binding.number);
    EXPECT_EQ(back.target, binding.target);
    EXPECT_EQ(back.slotNumber, binding.slotNumber);
  }
  char text[64];
  // The comma expression formats first and then yields the buffer to compare. Channel 0 is written
  // as 1.
  EXPECT_STREQ((FormatMidiBinding(good[0], text, sizeof text), text), "note 1 36 button 7");
  // The limits as they appear in the text: channel 1 to 16, number 0 to 127, button 1 to 120. A
  // missing word, an unknown word and anything left over at the end each make the whole line
  // unreadable.
  const char* const bad[] = {"",
                             "note",
                             "note 0 36 button 7",
                             "note 17 36 button 7",
                             "note 1 128 button 7",
                             "note 1 -1 button 7",
                             "note 1 36 button 0",
                             "note 1 36 button 121",
                             "note 1 36 button 7 8",
                             "note 1 36 button",
                             "cc 1 7 strip side",
                             "cc 1 7 strip main x",
                             "pad 1 36 button 7",
                             "note 1 36 knob 7"};
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    // Filled with 9 beforehand, so that a parser which wrote the button before finding the error
    // would show.
    MidiBinding binding = Bind(MidiKind::kNote, 9, 9, MidiTarget::kButton, 9);
    EXPECT_FALSE(ParseMidiBinding(line, &binding));
    EXPECT_EQ(binding.slotNumber, 9) << "nothing half-read is kept";
  }
}

// The system may hand out new port numbers at each connection, so a saved name must not hold them.
// Only the last number goes: "MIDI 1 20:0" keeps its "MIDI 1", but a name ending in just "MIDI 1"
// loses the 1. The device is what stands before the colon, or the whole stable name without one.
// "12:0" stays whole, as nothing else would be left to name it.
TEST(MidiNames, PortsAreKeptWithoutTheSystemsNumbersAndPairedByDevice) {
  struct Case {
    const char* port;
    const char* stable;
    const char* device;
  };
  const Case cases[] = {
      {"Launchpad Mini:Launchpad Mini MIDI 1 20:0", "Launchpad Mini:Launchpad Mini MIDI 1",
       "Launchpad Mini"},
      {"APC MINI:APC MINI MIDI 1 24:0", "APC MINI:APC MINI MIDI 1", "APC MINI"},
      {"pads:out", "pads:out", "pads"},
      {"LPMiniMK3 MIDI 1", "LPMiniMK3 MIDI", "LPMiniMK3 MIDI"},
      {"Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-0", "Midi Through"},
      {"12:0", "12:0", "12"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    char stable[128];
    char device[128];
    StableMidiName(c.port, stable, sizeof stable);
    MidiDeviceOf(c.port, device, sizeof device);
    EXPECT_STREQ(stable, c.stable);
    EXPECT_STREQ(device, c.device);
  }
  // Room for four characters and the closing zero: a name too long is cut, not written past the
  // end.
  char small[5];
  StableMidiName("Launchpad", small, sizeof small);
  EXPECT_STREQ(small, "Laun");
}

// Turning on an input that is already on succeeds without adding it twice, and an empty name is
// refused. Turning one off closes the gap, so "fader:out" moves from index 1 to 0. Anything
// holding an index into inputs must allow for that.
TEST(MidiBindings, InputsAreTurnedOnOnceEachAndOffAgain) {
  MidiSetup setup{};
  EXPECT_TRUE(SetMidiInputOn(&setup, "pads:out", true));
  EXPECT_TRUE(SetMidiInputOn(&setup, "pads:out", true));
  EXPECT_TRUE(SetMidiInputOn(&setup, "fader:out", true));
  EXPECT_EQ(setup.inputCount, 2);
  EXPECT_FALSE(SetMidiInputOn(&setup, "", true));
  EXPECT_TRUE(SetMidiInputOn(&setup, "pads:out", false));
  EXPECT_EQ(setup.inputCount, 1);
  EXPECT_STREQ(setup.inputs[0], "fader:out");
  // Two more names than fit, on top of the one still there: the list must stop at its limit.
  for (int i = 0; i < kMidiInputsMost + 2; ++i) {
    SetMidiInputOn(&setup, ("in " + std::to_string(i)).c_str(), true);
  }
  EXPECT_EQ(setup.inputCount, kMidiInputsMost);
}

// The board in its frames, with messages arriving from input 0.
class MidiBoard : public BoardTest {
 protected:
  // On page 1 the sounds lie under pads 36 and 42, and slot 45 lies under pad 40 of page 3. The
  // other slots are empty, which the tests use for pads that must stay dark or play nothing.
  void SetUp() override {
    BoardTest::SetUp();
    std::string list;
    for (int i = 1; i <= 120; ++i) list += i == 1 || i == 7 || i == 45 ? "s.wav\n" : "\n";
    WriteFile("se_list.txt", list);
    Loadable("s.wav");
    StartBoard();
    // The first input turned on gets index 0, the index Receive puts into its messages.
    SetMidiInputOn(&board_->midi, "pads:out", true);
  }
  // Queues one message as the platform would deliver it; the board acts on it at the next Frame.
  // The bytes need not be a whole MIDI message, which lets tests split one across two calls.
  void Receive(std::vector<int> bytes) {
    ASSERT_LE(bytes.size(), static_cast<std::size_t>(kMidiBytesMost));
    MidiMessage message{};
    message.input = 0;
    message.length = static_cast<int>(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      message.bytes[i] = static_cast<unsigned char>(bytes[i]);
    }
    fake.midiReceived.push_back(message);
  }
  // Hides the fixture's Frame, hence the qualified call. The pointer rests in the corner, clear of
  // the buttons, so what happens in these frames comes from MIDI alone.
  void Frame() { BoardTest::Frame(5, 5, 0); }
  bool Playing(int number) const { return fake.sounds[HandleOf(number)].playing; }
  // The lights sent since the last call, as (note, velocity).
  std::vector<std::pair<int, int>> Lights() {
    std::vector<std::pair<int, int>> lights;
    for (const auto& sent : fake.midiSent) {
      // Each light must go out as one complete note on. The mask drops the channel, so the tests
      // do not depend on which one is used.
      EXPECT_EQ(sent.second.size(), 3u);
      EXPECT_EQ(sent.second[0] & 0xF0, 0x90);
      lights.emplace_back(sent.second[1], sent.second[2]);
    }
    // Emptied here, so the next call reports only what was sent after this one. A test must
    // therefore keep the result if it needs it twice.
    fake.midiSent.clear();
    return lights;
  }
};

TEST_F(MidiBoard, PadsPlayThePageShownAndFadersSetTheLevels) {
  Frame();
  // The input turned on in SetUp is opened for listening by the board's first frame, not by
  // SetMidiInputOn.
  ASSERT_EQ(fake.midiListened, std::vector<std::string>{"pads:out"});
  Receive({0x90, 36, 100});
  Frame();
  EXPECT_TRUE(Playing(1));
  Receive({0x90, 36, 0});  // the pad let go: nothing
  Receive({0x80, 36, 0});
  Frame();
  EXPECT_TRUE(Playing(1));
  Receive({0x90, 36, 90});  // pressed again: stops it, as a second click
  Frame();
  EXPECT_FALSE(Playing(1));

  // pageIndex counts from 0, so this is page 3, and note 40 gives 40 - 36 + 1 + 2 * 20 = 45.
  board_->pageIndex = 2;
  Receive({0x99, 40, 127});  // page 3's fifth button, on channel 10
  Frame();
  EXPECT_TRUE(Playing(45));

  // The controller range 0 to 127 is spread over the level range 0 to 100, so 127 must reach the
  // full 100.
  Receive({0xB0, 7, 127});
  Frame();
  EXPECT_FLOAT_EQ(board_->mainVolume, 100.0f);
  EXPECT_EQ(fake.sounds[HandleOf(1)].level, 255) << "applied at once";
  Receive({0xB0, 8, 0});  // page 6's strip
  Receive({7, 0});        // running status, on into the next message
  Frame();
  EXPECT_FLOAT_EQ(board_->page6Volume, 0.0f);
  EXPECT_FLOAT_EQ(board_->mainVolume, 0.0f);

  // The count is not assumed to start at 0, so only its growth is compared.
  const int ignored = IgnoredMidiMessages();
  Receive({0x90, 60, 100});
  Receive({0xB0, 99, 1});
  // A sysex split over two messages: the parser's state has to outlast a message. Neither half
  // counts as ignored, only events that find no binding do.
  Receive({0xF0, 1, 2});
  Receive({0xF7});
  Frame();
  EXPECT_EQ(IgnoredMidiMessages() - ignored, 2) << "an unbound note and controller";
}

// Learning has two steps: a click picks the button or strip, then the next suitable press binds it
// and ends the learning. Until it ends, clicks and presses serve the learning and do not reach the
// board.
TEST_F(MidiBoard, LearnChoosesWithTheMouseAndBindsTheNextPadOrFader) {
  Frame();
  StartMidiLearn(board_);
  Click(SlotCentreX(7), SlotCentreY(7));
  EXPECT_FALSE(Playing(7)) << "the click chooses, it does not play";
  EXPECT_TRUE(MidiLearnActive());
  Receive({0x90, 36, 0});  // a note off binds nothing
  Receive({0xB1, 20, 127});
  Frame();
  EXPECT_FALSE(MidiLearnActive());
  ASSERT_EQ(board_->midi.bindingCount, 1);
  EXPECT_EQ(board_->midi.bindings[0].kind, MidiKind::kController);
  EXPECT_EQ(board_->midi.bindings[0].channel, 1);
  EXPECT_EQ(board_->midi.bindings[0].slotNumber, 7);
  EXPECT_FALSE(Playing(7)) << "the learning press plays nothing";

  // A controller bound to a button acts once when it is pressed and must fall back before it can
  // act again. The 0 releases it after the learning press and 127 presses it. If 100 counted as
  // another press, it would stop the sound and Playing(7) would be false.
  Receive({0xB1, 20, 0});
  Receive({0xB1, 20, 127});
  Receive({0xB1, 20, 100});  // still held: no second press
  Frame();
  EXPECT_TRUE(Playing(7));

  // The strip takes a fader, not a pad; Escape cancels.
  StartMidiLearn(board_);
  // A click on the level strip, which makes the main or page 6 level the target in place of a
  // button.
  Click(1250, 300);
  Receive({0x90, 37, 100});
  Frame();
  EXPECT_TRUE(MidiLearnActive()) << "a pad is no fader";
  fake.keysHeld.insert(kKeyEscape);
  EXPECT_FALSE(EscapeEndsBoard(board_)) << "Escape ends the learning, not the board";
  fake.keysHeld.clear();
  EXPECT_FALSE(MidiLearnActive());
  // With the learning cancelled, note 37 has its default meaning again, button 2. The one sound
  // still playing is button 7's.
  Receive({0x90, 37, 100});
  Frame();
  EXPECT_EQ(board_->midi.bindingCount, 1);
  EXPECT_EQ(FakePlayingCount(), 1) << "button 2 is empty: the pad played nothing there";

  // A click beside the buttons and the strip ends the learning, and reaches
  // nothing beneath; so does one while waiting for the pad.
  StartMidiLearn(board_);
  Click(1100, 650);  // 全て停止
  EXPECT_TRUE(Playing(7)) << "the stop-all button saw no click";
  EXPECT_FALSE(MidiLearnActive());
  // The same outside click in the second step, after a button was chosen. The choice must be
  // dropped too, leaving no binding waiting for the next pad.
  StartMidiLearn(board_);
  Click(SlotCentreX(2), SlotCentreY(2));
  Click(1100, 650);
  EXPECT_FALSE(MidiLearnActive());
  EXPECT_TRUE(Playing(7));
  Click(1100, 650);
  EXPECT_FALSE(Playing(7)) << "the board's own again";
}

// Lights need both an opened input and an output to send to. The board remembers what it last sent
// to each pad and sends only differences, but a new opening makes that memory worthless, because
// the device may have come back dark.
TEST_F(MidiBoard, LightsAreSentOnChangeOnlyAndAllAgainAfterAReplug) {
  Frame();
  EXPECT_TRUE(Lights().empty()) << "an input that is not open gets nothing";
  // midiOpenings counts how often an input was opened, so 0 means not open yet, and a higher
  // number later means it was replugged.
  fake.midiOpenings[0] = 1;
  Frame();
  EXPECT_TRUE(Lights().empty()) << "a device without an output gets nothing";
  fake.midiLights[0] = 1;
  Frame();
  std::vector<std::pair<int, int>> lights = Lights();
  // The first time, the dark pads are sent as well: what the device showed before is unknown.
  ASSERT_EQ(lights.size(), 20u) << "every pad of the page once";
  EXPECT_EQ(lights[0], std::make_pair(36, 1)) << "button 1 loaded: green";
  EXPECT_EQ(lights[6], std::make_pair(42, 1)) << "button 7 loaded";
  EXPECT_EQ(lights[1], std::make_pair(37, 0)) << "empty: off";
  Frame();
  Frame();
  EXPECT_TRUE(Lights().empty()) << "unchanged: nothing sent";

  Receive({0x90, 36, 100});
  Frame();
  EXPECT_EQ(Lights(), (std::vector<std::pair<int, int>>{{36, 3}})) << "playing: red";
  // Five seconds before the end, which is inside the last ten, so the playing pad changes its
  // light once and then stays quiet.
  fake.sounds[HandleOf(1)].positionMs = fake.sounds[HandleOf(1)].lengthMs - 5000;
  Frame();
  EXPECT_EQ(Lights(), (std::vector<std::pair<int, int>>{{36, 4}})) << "last ten seconds";
  Frame();
  EXPECT_TRUE(Lights().empty());

  // Another set of colour numbers for the same states. Off is 0 in both sets, so the 18 empty pads
  // have nothing new to send.
  board_->midi.lights = kLightsLaunchpad;
  Frame();
  lights = Lights();
  EXPECT_EQ(lights, (std::vector<std::pair<int, int>>{{36, 9}, {42, 21}}))
      << "the new colours of the pads that are lit; off stays off";

  // A change from 1 to 2 with no closed state seen between them: a replug quicker than a frame
  // must still be noticed.
  fake.midiOpenings[0] = 2;  // unplugged and plugged in again
  Frame();
  EXPECT_EQ(Lights().size(), 20u);

  // Pads 36 and 42 had sounds on page 1 and go dark, and pad 40 lights up for button 45. The other
  // 17 are empty on both pages.
  board_->pageIndex = 2;  // button 45 is page 3's fifth
  Frame();
  lights = Lights();
  EXPECT_EQ(lights.size(), 3u) << "only the pads whose button differs: 36, 40, 42";
}

// What is sent just after the lights are joined may be lost on the way:
// every light goes again a second and three seconds later, then only on
// change, and a replug starts that over.
TEST_F(MidiBoard, LightsJustJoinedAreSentAgainTwiceThenOnlyOnChange) {
  // A fixed start time makes the repeats fall on round values: joined at 50000, sent again at
  // 51000 and 53000 milliseconds.
  fake.now = 50000;
  fake.midiOpenings[0] = 1;
  fake.midiLights[0] = 1;
  Frame();
  ASSERT_EQ(Lights().size(), 20u);
  // Steps of 250 land exactly on both repeats and also look at the frames between them. Going on
  // to 120000 shows that no third repeat follows.
  for (long long at = 50250; at <= 120000; at += 250) {
    fake.now = at;
    Frame();
    const std::size_t sent = Lights().size();
    const bool expected = at == 51000 || at == 53000;
    EXPECT_EQ(sent, expected ? 20u : 0u) << "at " << at;
  }
  Receive({0x90, 36, 100});
  Frame();
  EXPECT_EQ(Lights(), (std::vector<std::pair<int, int>>{{36, 3}})) << "a change still goes at once";

  fake.midiOpenings[0] = 2;  // plugged in again
  fake.now = 200000;
  Frame();
  EXPECT_EQ(Lights().size(), 20u);
  // One millisecond short of a second after the new join at 200000, so nothing may go yet. Were
  // the repeats still counted from the first join, none would be left to send at 201000.
  fake.now = 200999;
  Frame();
  EXPECT_TRUE(Lights().empty());
  fake.now = 201000;
  Frame();
  EXPECT_EQ(Lights().size(), 20u) << "the first again counted from the new join";
}

// Saving merges the board's setup into the text already there and leaves the user's own lines
// alone. Loading must then rebuild the same setup, with lines it cannot read neither breaking the
// rest nor getting lost at the next save.
TEST_F(MidiBoard, TheSetupIsKeptInTheBoardsOwnFile) {
  // The second input, after the "pads:out" that SetUp turned on, which is why it is saved as
  // midi.input.2.
  SetMidiInputOn(&board_->midi, "APC MINI:APC MINI MIDI 1", true);
  board_->midi.system = kMidiSystemJack;
  board_->midi.lights = kLightsLaunchpad;
  LearnMidiBinding(&board_->midi, Bind(MidiKind::kNote, 0, 60, MidiTarget::kButton, 99));
  LearnMidiBinding(&board_->midi, Bind(MidiKind::kController, 2, 1, MidiTarget::kPage6Level, 0));
  ShowText show;
  // A file as left by an earlier save: the user's remark and a binding numbered 7 that the board
  // no longer has.
  ParseShowText("# mine\nmidi.bind.7 = note 1 1 button 1\n", &show);
  FillShowText(board_, &show);
  const std::string text = FormatShowText(show);
  EXPECT_NE(text.find("midi.input.2 = APC MINI:APC MINI MIDI 1"), std::string::npos);
  EXPECT_NE(text.find("midi.bind.1 = note 1 60 button 99"), std::string::npos);
  // Channel 2 in the binding is written as 3, the controller kind as cc.
  EXPECT_NE(text.find("midi.bind.2 = cc 3 1 strip page6"), std::string::npos);
  EXPECT_EQ(text.find("midi.bind.7"), std::string::npos) << "a binding cleared is gone";
  EXPECT_NE(text.find("# mine"), std::string::npos);

  ShowText read;
  ParseShowText(text + "midi.bind.3 = nonsense\nmidi.system = dos\n", &read);
  // The same board under another name, not a second one. Its setup is emptied before
  // ApplyShowText, so whatever is found afterwards came from the text; before keeps a copy to
  // compare with.
  SoundBoard* again = board_;
  const MidiSetup before = board_->midi;
  again->midi = MidiSetup{};
  ApplyShowText(read, again);
  EXPECT_EQ(again->midi.inputCount, 2);
  EXPECT_STREQ(again->midi.inputs[1], before.inputs[1]);
  EXPECT_EQ(again->midi.lights, kLightsLaunchpad);
  EXPECT_EQ(again->midi.system, kMidiSystemAuto) << "a word it does not know: the default";
  EXPECT_EQ(again->midi.bindingCount, 2);

  // Saved again: the line it could not read is kept, after its own, and a
  // binding learned since takes the next number without writing over it.
  LearnMidiBinding(&again->midi, Bind(MidiKind::kNote, 0, 61, MidiTarget::kButton, 5));
  // Starts from the text as read, not from an empty one, because only that still holds the line
  // which could not be parsed.
  ShowText saved = read;
  FillShowText(again, &saved);
  const std::string resaved = FormatShowText(saved);
  // The board now has three bindings of its own, so they take numbers 1 to 3 and the unreadable
  // line moves from 3 to 4. No number 5 shows that it was moved and not copied.
  EXPECT_NE(resaved.find("midi.bind.4 = nonsense"), std::string::npos) << resaved;
  EXPECT_NE(resaved.find("midi.bind.3 = note 1 61 button 5"), std::string::npos) << resaved;
  EXPECT_EQ(resaved.find("midi.bind.5"), std::string::npos) << resaved;
}

}  // namespace

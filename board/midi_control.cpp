#include "board/midi_control.h"

#include <cstring>

#include "board/board.h"
#include "board/control_pass.h"
#include "board/remote_command.h"
#include "platform/platform.h"
#include "slots/slot.h"
#include "slots/slot_actions.h"
#include "slots/slot_marks.h"

namespace {

constexpr int kMessagesPerFrame = 256;
constexpr int kPointerAway = -100000;
constexpr int kStripLeft = 1180;  // the strips' drag zone, as the strips take it
constexpr int kUnsent = -1;
constexpr int kButtonOn = 64;  // a controller bound to a button presses it from here up
// What a controller's lights are sent in the first moments after they are
// joined may be lost (a JACK server behind its cycles drops what a client
// just joined sends): every light is sent again this long after the join,
// once each.
constexpr long long kLightsAgainMs[] = {1000, 3000};
constexpr int kLightsAgainCount = sizeof kLightsAgainMs / sizeof kLightsAgainMs[0];

enum class LearnPhase { kOff, kChoosing, kWaiting };

struct MidiState {
  // The inputs as last given to the platform.
  int system;
  int inputCount;
  char inputs[kMidiInputsMost][kMidiNameLength];
  bool given;
  MidiParser parsers[kMidiInputsMost];
  int openings[kMidiInputsMost];        // as seen when the lights were last sent
  long long joinedAt[kMidiInputsMost];  // when those openings were first seen
  int sentAgain[kMidiInputsMost];       // how many of kLightsAgainMs are done
  signed char sent[kMidiInputsMost][kMidiChannels][kMidiNumbers];  // velocity, or kUnsent
  unsigned char controllers[kMidiChannels][kMidiNumbers];          // last value seen
  LearnPhase phase;
  MidiBinding chosen;  // the target chosen while learning
  int ignored;
};

MidiState state;

void ForgetLights(int input) {
  std::memset(state.sent[input], kUnsent, sizeof state.sent[input]);
}

void GiveInputs(const MidiSetup& setup) {
  const bool same = state.given && state.system == setup.system &&
                    state.inputCount == setup.inputCount &&
                    std::memcmp(state.inputs, setup.inputs, sizeof state.inputs) == 0;
  if (same) return;
  state.given = true;
  state.system = setup.system;
  state.inputCount = setup.inputCount;
  std::memcpy(state.inputs, setup.inputs, sizeof state.inputs);
  for (int i = 0; i < kMidiInputsMost; ++i) {
    state.parsers[i] = MidiParser{};
    state.openings[i] = 0;
    ForgetLights(i);
  }
  ListenToMidiInputs(setup.system, setup.inputs, setup.inputCount);
}

void SetLevel(SoundBoard* board, MidiTarget target, int value) {
  const float level = static_cast<float>(value) * 100.0f / 127.0f;
  if (target == MidiTarget::kMainLevel) {
    board->mainVolume = level;
    ApplyMainVolume(board);
  } else {
    board->page6Volume = level;
    ApplyPage6Volume(board);
  }
}

void Toggle(SoundBoard* board, int slotNumber) {
  RemoteCommand command;
  command.action = RemoteAction::kToggle;
  command.number = slotNumber;
  RunRemoteCommand(board, command);
}

// The next note or controller while waiting binds to what was chosen.
void Learn(SoundBoard* board, const MidiEvent& event) {
  if (event.kind == MidiEventKind::kNoteOff) return;
  const bool controller = event.kind == MidiEventKind::kController;
  if (!controller && state.chosen.target != MidiTarget::kButton) return;  // a strip takes a fader
  MidiBinding binding = state.chosen;
  binding.kind = controller ? MidiKind::kController : MidiKind::kNote;
  binding.channel = event.channel;
  binding.number = event.number;
  if (LearnMidiBinding(&board->midi, binding)) state.phase = LearnPhase::kOff;
  for (int i = 0; i < kMidiInputsMost; ++i) ForgetLights(i);
}

void Act(SoundBoard* board, const MidiEvent& event) {
  const int previous = state.controllers[event.channel][event.number];
  if (event.kind == MidiEventKind::kController) {
    state.controllers[event.channel][event.number] = static_cast<unsigned char>(event.value);
  }
  if (state.phase == LearnPhase::kWaiting) {
    Learn(board, event);
    return;
  }
  const MidiBinding binding = ResolveMidiEvent(board->midi, event, board->pageIndex);
  switch (binding.target) {
    case MidiTarget::kButton:
      if (event.kind == MidiEventKind::kNoteOn ||
          (event.value >= kButtonOn && previous < kButtonOn)) {
        Toggle(board, binding.slotNumber);
      }
      break;
    case MidiTarget::kMainLevel:
    case MidiTarget::kPage6Level:
      if (event.kind == MidiEventKind::kController) SetLevel(board, binding.target, event.value);
      break;
    case MidiTarget::kNone:
      if (event.kind != MidiEventKind::kNoteOff) ++state.ignored;
      break;
  }
}

PadLight LightOf(const SoundSlot* slot) {
  if (slot == nullptr || slot->soundHandle == -1) return PadLight::kEmpty;
  SoundTimes times{};
  if (GetSoundTimes(slot->soundHandle, &times) != 0 || times.playing != 1) {
    return PadLight::kLoaded;
  }
  return ChooseSlotMarks(times, 0).warning == 1 ? PadLight::kWarning : PadLight::kPlaying;
}

void SendLight(int input, int channel, int note, int velocity) {
  signed char& sent = state.sent[input][channel][note];
  if (sent == velocity) return;
  sent = static_cast<signed char>(velocity);
  const unsigned char bytes[3] = {static_cast<unsigned char>(0x90 | channel),
                                  static_cast<unsigned char>(note),
                                  static_cast<unsigned char>(velocity)};
  SendMidiToInput(input, bytes, 3);
}

// Each bound pad's light on every input with lights: the learned notes and
// the default pads (channel 1) of the page shown that no learned note takes.
void SendLights(const SoundBoard* board) {
  const MidiSetup& setup = board->midi;
  const long long now = GetNowMilliseconds();
  for (int input = 0; input < setup.inputCount; ++input) {
    int openings = 0;
    if (MidiInputOpen(input, &openings) != 1 || MidiInputHasLights(input) != 1) continue;
    if (openings != state.openings[input]) {
      state.openings[input] = openings;  // plugged in again: every light anew
      state.joinedAt[input] = now;
      state.sentAgain[input] = 0;
      ForgetLights(input);
    } else if (state.sentAgain[input] < kLightsAgainCount &&
               now - state.joinedAt[input] >= kLightsAgainMs[state.sentAgain[input]]) {
      ++state.sentAgain[input];
      ForgetLights(input);
    }
    bool learned[kMidiNumbers] = {};
    for (int i = 0; i < setup.bindingCount; ++i) {
      const MidiBinding& binding = setup.bindings[i];
      if (binding.kind != MidiKind::kNote || binding.target != MidiTarget::kButton) continue;
      if (binding.channel == 0) learned[binding.number] = true;
      const PadLight light = LightOf(board->slots[binding.slotNumber - 1]);
      SendLight(input, binding.channel, binding.number, PadLightVelocity(setup.lights, light));
    }
    for (int position = 0; position < kSlotsPerPage; ++position) {
      const int note = kFirstPadNote + position;
      if (learned[note]) continue;
      const SoundSlot* slot = board->slots[board->pageIndex * kSlotsPerPage + position];
      SendLight(input, 0, note, PadLightVelocity(setup.lights, LightOf(slot)));
    }
  }
}

}  // namespace

void RunMidiControl(SoundBoard* board) {
  GiveInputs(board->midi);
  MidiMessage message;
  for (int taken = 0; taken < kMessagesPerFrame && TakeMidiMessage(&message) == 1; ++taken) {
    if (message.input < 0 || message.input >= kMidiInputsMost) continue;
    MidiParser& parser = state.parsers[message.input];
    for (int i = 0; i < message.length && i < kMidiBytesMost; ++i) {
      MidiEvent event;
      if (FeedMidiByte(&parser, message.bytes[i], &event)) Act(board, event);
    }
  }
  SendLights(board);
}

void StartMidiLearn(SoundBoard*) {
  state.phase = LearnPhase::kChoosing;
  state.chosen = MidiBinding{};
}

bool MidiLearnActive() {
  return state.phase != LearnPhase::kOff;
}

void CancelMidiLearn() {
  state.phase = LearnPhase::kOff;
}

void TakePointerForMidiLearn(SoundBoard* board) {
  if (state.phase == LearnPhase::kOff) return;
  if (board->leftDown == 1 && board->leftDownBefore == 0) {
    MidiBinding chosen{};
    const SoundSlot* slot = FindSlotAt(SlotPageOf(board), board->mouseX, board->mouseY);
    if (slot != nullptr) {
      chosen.target = MidiTarget::kButton;
      chosen.slotNumber = slot->slotNumber;
    } else if (board->mouseX > kStripLeft && board->mouseX < kScreenWidth) {
      chosen.target =
          board->pageIndex == kPageCount - 1 ? MidiTarget::kPage6Level : MidiTarget::kMainLevel;
    }
    // A click on another button chooses again; one beside them all ends
    // the learning.
    state.chosen = chosen;
    state.phase = chosen.target != MidiTarget::kNone ? LearnPhase::kWaiting : LearnPhase::kOff;
  }
  // The board beneath sees no click while learning, nor the one that ends
  // it: only the keys and the pads play on.
  board->mouseX = kPointerAway;
  board->mouseY = kPointerAway;
  board->leftDownBefore = board->leftDown;
  board->rightDownBefore = board->rightDown;
}

void DrawMidiLearn(const SoundBoard* board) {
  if (state.phase == LearnPhase::kOff) return;
  const char* text = state.phase == LearnPhase::kChoosing
                         ? "学習: ボタンか音量バーをクリック (Esc で中止)"
                         : "パッドを押してください (Esc で中止)";
  if (state.phase == LearnPhase::kWaiting && state.chosen.target == MidiTarget::kButton) {
    const int index = state.chosen.slotNumber - 1;
    if (index / kSlotsPerPage == board->pageIndex && board->slots[index] != nullptr) {
      DrawHoverHalo(board, board->slots[index]->rect);
      DrawSlot(board->slots[index], SlotLookOf(board));
    }
  }
  const int width = FormattedTextWidth(board->labelFont, "%s", text);
  const int x1 = (kScreenWidth - width) / 2 - 20;
  const int y1 = kScreenHeight - 60;
  DrawRect(x1, y1, kScreenWidth - x1, y1 + 44, board->colourHover, 1);
  DrawFormattedText((kScreenWidth - width) / 2, y1 + (44 - board->labelFontSize) / 2,
                    MakeColour(255, 255, 255), board->labelFont, "%s", text);
}

int IgnoredMidiMessages() {
  return state.ignored;
}

void ResetMidiControl() {
  state = MidiState{};
}

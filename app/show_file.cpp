#include "app/show_file.h"

#include <cstdio>

#include "board/board.h"
#include "board/osc_remote.h"
#include "slots/slot.h"

namespace {

// The file as read at start: every line the board does not set stays.
ShowText readShow;

// An output's device name into the board's field; "" when none is kept.
void ApplyOutputName(const ShowText& show, const char* key, char (&name)[kPathLength]) {
  const std::string* value = ShowValue(show, key);
  std::snprintf(name, sizeof name, "%s", value != nullptr ? value->c_str() : "");
}

// Kept only while one is chosen: the default has no line.
void FillOutputName(ShowText* show, const char* key, const char* name) {
  if (name[0] != '\0') {
    SetShowValue(show, key, name);
  } else {
    RemoveShowValue(show, key);
  }
}

const char* ButtonKey(char (&key)[32], int slotNumber, const char* what) {
  std::snprintf(key, sizeof key, "button.%d.%s", slotNumber, what);
  return key;
}

// The numbered keys, made once: the board makes the file's text every
// frame to see whether it changed, and most of these lines are absent.
struct NumberedKeys {
  char level[kSlotCount + 1][32];
  char loudness[kSlotCount + 1][32];
  char input[kMidiInputsMost][32];
  char bind[kMidiBindingsMost][32];
};

NumberedKeys MakeKeys() {
  NumberedKeys made{};
  for (int n = 1; n <= kSlotCount; ++n) {
    ButtonKey(made.level[n], n, "level");
    ButtonKey(made.loudness[n], n, "loudness");
  }
  for (int i = 0; i < kMidiInputsMost; ++i) {
    std::snprintf(made.input[i], sizeof made.input[i], "midi.input.%d", i + 1);
  }
  for (int i = 0; i < kMidiBindingsMost; ++i) {
    std::snprintf(made.bind[i], sizeof made.bind[i], "midi.bind.%d", i + 1);
  }
  return made;
}

const NumberedKeys& Keys() {
  static const NumberedKeys keys = MakeKeys();
  return keys;
}

// A file's loudness as kept: "LUFS TRUE_PEAK SIZE MODIFIED".
void ApplyLoudness(const ShowText& show, const char* key, SoundSlot* slot) {
  const std::string* value = ShowValue(show, key);
  SlotLoudness kept{};
  if (value != nullptr && std::sscanf(value->c_str(), "%lf %lf %lld %lld", &kept.lufs,
                                      &kept.truePeakDb, &kept.size, &kept.modified) == 4) {
    kept.known = 1;
    slot->loudness = kept;
  }
}

void FillLoudness(const SoundSlot* slot, const char* key, ShowText* show) {
  const SlotLoudness& kept = slot->loudness;
  if (kept.known != 1) {
    RemoveShowValue(show, key);
    return;
  }
  char value[96];
  std::snprintf(value, sizeof value, "%.1f %.1f %lld %lld", kept.lufs, kept.truePeakDb, kept.size,
                kept.modified);
  SetShowValue(show, key, value);
}

// OSC's settings are written once they differ from how the board starts,
// so that a board that never used OSC keeps its file as it was.
void FillOscSettings(const SoundBoard* board, ShowText* show) {
  const bool set = board->oscEnabled || board->oscNetwork || board->oscPort != kOscDefaultPort ||
                   ShowValue(*show, "osc.enabled") != nullptr;
  if (!set) return;
  SetShowFlag(show, "osc.enabled", board->oscEnabled);
  SetShowInteger(show, "osc.port", board->oscPort);
  SetShowFlag(show, "osc.network", board->oscNetwork);
}

const char* const kMidiSystems[] = {"auto", "alsa", "jack"};
const char* const kMidiLights[] = {"apc", "launchpad"};

// A word of words, by its index; otherwise when the value is none of them.
int ShowWord(const ShowText& show, const char* key, const char* const* words, int count,
             int otherwise) {
  const std::string* value = ShowValue(show, key);
  for (int i = 0; value != nullptr && i < count; ++i) {
    if (*value == words[i]) return i;
  }
  return otherwise;
}

// midi.input.1.. and midi.bind.1..: numbered from 1 with no gap; a line
// that cannot be read is left out here (and kept in the file).
void ApplyMidi(const ShowText& show, MidiSetup* midi) {
  *midi = MidiSetup{};
  midi->system = ShowWord(show, "midi.system", kMidiSystems, 3, kMidiSystemAuto);
  midi->lights = ShowWord(show, "midi.lights", kMidiLights, 2, kLightsApcMini);
  char key[32];
  for (int i = 1; i <= kMidiInputsMost; ++i) {
    std::snprintf(key, sizeof key, "midi.input.%d", i);
    const std::string* name = ShowValue(show, key);
    if (name != nullptr) SetMidiInputOn(midi, name->c_str(), true);
  }
  for (int i = 1; i <= kMidiBindingsMost; ++i) {
    std::snprintf(key, sizeof key, "midi.bind.%d", i);
    const std::string* text = ShowValue(show, key);
    MidiBinding binding{};
    if (text != nullptr && ParseMidiBinding(text->c_str(), &binding)) {
      LearnMidiBinding(midi, binding);
    }
  }
}

void FillMidi(const MidiSetup& midi, ShowText* show) {
  if (midi.system != kMidiSystemAuto) {
    SetShowValue(show, "midi.system", kMidiSystems[midi.system]);
  } else {
    RemoveShowValue(show, "midi.system");
  }
  if (midi.lights != kLightsApcMini) {
    SetShowValue(show, "midi.lights", kMidiLights[midi.lights]);
  } else {
    RemoveShowValue(show, "midi.lights");
  }
  for (int i = 0; i < kMidiInputsMost; ++i) {
    const char* key = Keys().input[i];
    if (i < midi.inputCount) {
      SetShowValue(show, key, midi.inputs[i]);
    } else {
      RemoveShowValue(show, key);
    }
  }
  // A binding line the board cannot read (a newer program's, or one mistyped
  // by hand) is not the board's to drop: it follows the board's own.
  std::vector<std::string> unread;
  for (int i = 0; i < kMidiBindingsMost; ++i) {
    const std::string* value = ShowValue(*show, Keys().bind[i]);
    MidiBinding binding{};
    if (value != nullptr && !ParseMidiBinding(value->c_str(), &binding)) unread.push_back(*value);
  }
  std::size_t next = 0;
  for (int i = 0; i < kMidiBindingsMost; ++i) {
    const char* key = Keys().bind[i];
    char text[64];
    if (i < midi.bindingCount && FormatMidiBinding(midi.bindings[i], text, sizeof text)) {
      SetShowValue(show, key, text);
    } else if (i >= midi.bindingCount && next < unread.size()) {
      SetShowValue(show, key, unread[next++]);
    } else {
      RemoveShowValue(show, key);
    }
  }
}

}  // namespace

void ApplyShowText(const ShowText& show, SoundBoard* board) {
  board->matchLoudness = ShowFlag(show, "loudness.match", false);
  board->showLock = ShowFlag(show, "lock", false);
  ApplyOutputName(show, "output.main", board->outputMain);
  ApplyOutputName(show, "output.cue", board->outputCue);
  board->oscEnabled = ShowFlag(show, "osc.enabled", false);
  board->oscPort = ShowInteger(show, "osc.port", kOscDefaultPort, kOscLowestPort, kOscHighestPort);
  board->oscNetwork = ShowFlag(show, "osc.network", false);
  ApplyMidi(show, &board->midi);
  char key[32];
  for (SoundSlot* slot : board->slots) {
    if (slot == nullptr) continue;
    slot->levelDb = ShowInteger(show, ButtonKey(key, slot->slotNumber, "level"), 0, kLowestLevelDb,
                                kHighestLevelDb);
    ApplyLoudness(show, ButtonKey(key, slot->slotNumber, "loudness"), slot);
  }
}

void FillShowText(const SoundBoard* board, ShowText* show) {
  SetShowFlag(show, "loudness.match", board->matchLoudness);
  SetShowFlag(show, "lock", board->showLock);
  FillOutputName(show, "output.main", board->outputMain);
  FillOutputName(show, "output.cue", board->outputCue);
  FillOscSettings(board, show);
  FillMidi(board->midi, show);
  for (const SoundSlot* slot : board->slots) {
    if (slot == nullptr || slot->slotNumber < 1 || slot->slotNumber > kSlotCount) continue;
    const char* key = Keys().level[slot->slotNumber];
    if (slot->levelDb != 0) {
      SetShowInteger(show, key, slot->levelDb);
    } else {
      RemoveShowValue(show, key);
    }
    FillLoudness(slot, Keys().loudness[slot->slotNumber], show);
  }
}

void KeepShowText(const ShowText& show) {
  readShow = show;
}

std::string ShowFileTextOf(const SoundBoard* board) {
  ShowText show = readShow;
  FillShowText(board, &show);
  return FormatShowText(show);
}

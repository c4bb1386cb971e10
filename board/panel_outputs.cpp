// The sound outputs' rows of the settings panel: the main output and the
// cue output, chosen from the system's devices by name.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/outputs.h"
#include "board/panel_rows.h"
#include "board/settings_panel.h"
#include "platform/platform.h"

namespace {

constexpr const char* kDefaultItem = "既定の出力";
constexpr const char* kNoCueItem = "なし";

// The rows' items for this frame: the first one (the default, or no cue),
// the system's devices, and the chosen device when it is not there now,
// so that a choice is never dropped by the list.
struct OutputItems {
  std::vector<std::string> names;  // "" for the first item
  std::vector<std::string> labels;
  std::vector<const char*> items;
  int chosen = 0;
};

void ListItems(const char* first, const char* chosenName, OutputItems* out) {
  out->names.assign(1, "");
  out->labels.assign(1, first);
  const int count = CountSoundOutputs();
  char name[kPathLength];
  for (int i = 0; i < count; ++i) {
    if (GetSoundOutputName(i, name, sizeof name) != 0) continue;
    out->names.emplace_back(name);
    out->labels.emplace_back(name);
  }
  out->chosen = 0;
  if (chosenName[0] != '\0') {
    for (std::size_t i = 1; i < out->names.size(); ++i) {
      if (out->names[i] == chosenName) out->chosen = static_cast<int>(i);
    }
    if (out->chosen == 0) {
      out->names.emplace_back(chosenName);
      out->labels.emplace_back(std::string(chosenName) + "（見つかりません）");
      out->chosen = static_cast<int>(out->names.size()) - 1;
    }
  }
  out->items.clear();
  for (const std::string& label : out->labels) out->items.push_back(label.c_str());
}

// One output's row; true when the choice changed (the board's field then
// holds the new name).
bool OutputRow(PanelLayout* layout, const char* label, const char* first, char* field) {
  OutputItems items;
  ListItems(first, field, &items);
  int chosen = items.chosen;
  if (!PanelChoice(layout, label, items.items.data(), static_cast<int>(items.items.size()),
                   &chosen) ||
      chosen == items.chosen) {
    return false;
  }
  std::snprintf(field, kPathLength, "%s", items.names[static_cast<std::size_t>(chosen)].c_str());
  return true;
}

void StateText(PanelLayout* layout, const char* what, int output) {
  char device[kPathLength] = {};
  int fallback = 0;
  const int state = GetSoundOutputState(output, device, sizeof device, &fallback);
  char text[kPathLength + 64];
  if (state == kOutputPlaying) {
    std::snprintf(text, sizeof text, "%s: %s%s", what, device[0] != '\0' ? device : kDefaultItem,
                  fallback == 1 ? "（既定で代用）" : "");
  } else if (state == kOutputSilent) {
    std::snprintf(text, sizeof text, "%s: 出力なし（探しています）", what);
  } else {
    std::snprintf(text, sizeof text, "%s: 使いません", what);
  }
  PanelText(layout, text);
}

}  // namespace

void DrawOutputSection(PanelLayout* layout, SoundBoard* board) {
  PanelHeading(layout, "出力");
  bool changed = OutputRow(layout, "本番の出力", kDefaultItem, board->outputMain);
  StateText(layout, "本番", kSoundOutputMain);
  changed = OutputRow(layout, "試聴の出力", kNoCueItem, board->outputCue) || changed;
  StateText(layout, "試聴", kSoundOutputCue);
  PanelText(layout, "試聴: Ctrl+クリック・中クリック");
  if (changed) ApplyBoardOutputs(board);
}

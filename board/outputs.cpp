/*
 * Passes the chosen main and cue devices to the platform, then reads back what became of them and
 * shows it. A silent main output gets a band redrawn on each call, while a replaced main device or
 * a silent cue becomes a notice, which stays posted until the state changes.
 */
#include "board/outputs.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "platform/platform.h"
#include "slots/board_notice.h"

namespace {

constexpr const char* kNoOutputText =
    "出力なし — 音は聞こえません（ボタンはそのまま使えます）。出力を探しています…";
constexpr int kBandHeight = 28;

}  // namespace

void ApplyBoardOutputs(const SoundBoard* board) {
  SetSoundOutput(kSoundOutputMain, board->outputMain);
  SetSoundOutput(kSoundOutputCue, board->outputCue);
}

void DrawOutputMarks(const SoundBoard* board) {
  char device[kPathLength] = {};
  int fallback = 0;
  const int main = GetSoundOutputState(kSoundOutputMain, device, sizeof device, &fallback);
  const int cue = GetSoundOutputState(kSoundOutputCue, nullptr, 0, nullptr);
  if (main == kOutputSilent) {
    DrawRect(0, 0, kScreenWidth, kBandHeight, MakeColour(220, 0, 0), 1);
    DrawFormattedText(8, (kBandHeight - board->nameFontSize) / 2, MakeColour(255, 255, 255),
                      board->nameFont, "%s", kNoOutputText);
  }
  // Room for two device names and the wording around them. Left empty, it means there is nothing
  // to report.
  char text[2 * kPathLength + 160] = {};
  // Both cases share one notice topic, so the main output's fallback takes precedence over a
  // missing cue.
  if (main == kOutputPlaying && fallback == 1) {
    std::snprintf(text, sizeof text, "出力「%s」が見つかりません。既定の出力「%s」で再生しています",
                  board->outputMain, device[0] != '\0' ? device : "既定");
  } else if (cue == kOutputSilent) {
    std::snprintf(text, sizeof text, "試聴の出力「%s」が見つかりません。試聴は聞こえません",
                  board->outputCue);
  }
  const char* shown = BoardNoticeText(NoticeTopic::kOutput);
  if (text[0] == '\0') {
    if (shown != nullptr) ClearBoardNotice(NoticeTopic::kOutput);
  } else if (shown == nullptr || std::strcmp(shown, text) != 0) {
    // Posted only when the wording differs from what is shown, so an unchanged state does not
    // repost the notice each frame.
    PostBoardNotice(NoticeTopic::kOutput, kNoticeUntilCleared, "%s", text);
  }
}

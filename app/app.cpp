#include "app/app.h"

#include <cstdio>

#include "app/board_files.h"
#include "board/board.h"
#include "board/control_pass.h"
#include "board/midi_control.h"
#include "board/osc_remote.h"
#include "board/outputs.h"
#include "board/settings_panel.h"
#include "board/show_lock.h"
#include "board/startup_directory.h"
#include "board/volume_strip.h"
#include "board/window_keys.h"
#include "platform/platform.h"
#include "slots/board_notice.h"
#include "slots/slot.h"
#include "slots/slot_actions.h"

namespace {

constexpr int kIconResourceId = 101;
// The exit code when the board could not be saved at the end.
constexpr int kNotSaved = 1;
constexpr int kCopySettleMilliseconds = 3000;

SoundBoard* runningBoard = nullptr;

// The display is gone: the window with it, but the board is still here.
int SaveForLostDisplay() {
  if (runningBoard == nullptr) return kNotSaved;
  const bool saved = FinishBoardSaves(runningBoard);
  std::fprintf(stderr, "zarbelle: the display was lost; %s\n",
               saved ? "the board was saved" : "the board could not be saved");
  return saved ? 0 : kNotSaved;
}

void ConfigurePlatform() {
  SetLogOutput(0);
  SetWindowIcon(kIconResourceId);
  SetWindowTitle("Zarbelle Ver1.0");
  SetScreenMode(kScreenWidth, kScreenHeight, 32, 60);
  SetBackgroundColour(255, 255, 255);
  ChangeWindowMode(1);
  // Sound files dropped from a file manager go onto the slot under them.
  SetDragFileValidFlag(1);
}

}  // namespace

void RunFrame(SoundBoard* board) {
  ClearDrawTarget();
  RunControlPass(board);
  const int first = board->pageIndex * kSlotsPerPage;
  const SlotLook look = SlotLookOf(board);
  for (int i = first; i < first + kSlotsPerPage; ++i) {
    if (board->slots[i] != nullptr) DrawSlot(board->slots[i], look);
  }
  if (board->pageIndex == kPageCount - 1) {
    RunPage6VolumeStrip(board);
  } else {
    RunMainVolumeStrip(board);
  }
  DrawShowLockNotices(board);
  DrawMidiLearn(board);
  RunSettingsPanel(board);
  DrawOutputMarks(board);
  DrawBoardNotices(board->nameFont, board->nameFontSize);
  PresentFrame();
  RunBoardSaves(board);
}

int RunZarbelle() {
  GetCurrentDirectoryA(kStartupDirectoryLength, startupDirectory);
  ConfigurePlatform();
  // The listed sounds start decoding in the background before the window
  // is made; the slots load them in their order once the board is built.
  // Opening the sound device comes first: it is refused to a second copy,
  // which then ends at InitKit without having read the slot list or the
  // board's own file. The outputs kept in that file are chosen once the
  // device is open (the keeper moves to them before anything plays).
  if (PrefetchSounds(nullptr, 0) == 0) {
    ChooseOutputsOfShowFile();
    PrefetchBoardSounds();
  }
  if (InitKit() == -1) return -1;
  SetRunInBackground(1);

  SoundBoard* board = CreateBoard();
  if (board == nullptr) {
    EndKit();
    return -1;
  }
  LoadBoardFiles(board);
  ApplyBoardOutputs(board);
  InitBoard(board);
  SetDrawTarget(kBackBuffer);
  runningBoard = board;
  SetDisplayLostHandler(SaveForLostDisplay);

  for (;;) {
    if (PumpMessages() != 0 && CloseEndsBoard(board)) break;
    if (EscapeEndsBoard(board)) break;
    RunFrame(board);
  }

  // Files dropped in the last frame, taken by the window but not yet by the
  // board (the end asked for in the same frame), are placed before the save.
  PlaceDroppedFiles(SlotPageOf(board));
  // Copies into the sound folder that are about to end are waited for, a
  // little, so that the save names them; longer ones are stopped after it.
  SettleSlotCopies(board->slots, SlotLookOf(board), kCopySettleMilliseconds);
  const bool saved = FinishBoardSaves(board);
  SetDisplayLostHandler(nullptr);
  runningBoard = nullptr;
  CloseOscRemote();
  DestroyBoard(board);
  EndKit();
  return saved ? 0 : kNotSaved;
}

/*
 * Turns the frame's raw mouse and key state into board actions. RunControlPass samples the pointer
 * and keys, lets the settings panel and the MIDI learn flow take the pointer, then freezes what is
 * left into one SlotInput that triggering and the later file assignment share. Controls that can
 * change the page run between those two steps, so SlotPageOf is called afresh for each while the
 * input stays the same.
 */
#include "board/control_pass.h"

#include "board/board.h"
#include "board/board_keys.h"
#include "board/control_buttons.h"
#include "board/loudness_match.h"
#include "board/midi_control.h"
#include "board/osc_remote.h"
#include "board/other_pages.h"
#include "board/remote_command.h"
#include "board/settings_panel.h"
#include "board/show_lock.h"
#include "board/slot_levels.h"
#include "board/startup_directory.h"
#include "board/window_keys.h"
#include "slots/slot.h"
#include "slots/slot_actions.h"

bool PressEdge(const SoundBoard* board) {
  return board->leftDown == 1 && board->leftDownBefore == 0;
}

bool ReleaseEdge(const SoundBoard* board) {
  return board->leftDown == 0 && board->leftDownBefore == 1;
}

bool RightPressEdge(const SoundBoard* board) {
  return board->rightDown == 1 && board->rightDownBefore == 0;
}

void UpdatePointerState(SoundBoard* board) {
  GetMousePosition(&board->mouseX, &board->mouseY);
  // The old states are saved before the new ones are read. In the other order both would be equal
  // and no edge would show; a second call in one frame loses the edge in the same way.
  board->leftDownBefore = board->leftDown;
  board->rightDownBefore = board->rightDown;
  board->middleDownBefore = board->middleDown;
  board->leftDown = (GetMouseButtons() & kMouseLeft) != 0 ? 1 : 0;
  board->rightDown = (GetMouseButtons() & kMouseRight) != 0 ? 1 : 0;
  board->middleDown = (GetMouseButtons() & kMouseMiddle) != 0 ? 1 : 0;
}

SlotPage SlotPageOf(SoundBoard* board) {
  return {board->slots,      board->pageIndex, &board->repeatArmed, SlotLookOf(board),
          board->mainVolume, startupDirectory, board->showLock};
}

SlotInput SlotInputOf(const SoundBoard* board) {
  SlotInput input{};
  // In play mode 1 a slot triggers on the press, in any other mode on the release, for mouse and
  // keys alike.
  const bool press = board->playMode == 1;
  input.mouseX = board->mouseX;
  input.mouseY = board->mouseY;
  input.triggerEdge = press ? PressEdge(board) : ReleaseEdge(board);
  input.rightPressEdge = RightPressEdge(board);
  for (int i = 0; i < kSlotsPerPage; ++i) {
    // Bit i is button i of the shown page, so an edge on button 3 adds 8.
    if (press ? KeyPressEdge(board, i) : KeyReleaseEdge(board, i)) input.keyTriggerEdges |= 1u << i;
  }
  input.shiftHeld = ShiftHeld(board);
  input.middlePressEdge = board->middleDown == 1 && board->middleDownBefore == 0;
  input.ctrlHeld = KeyHeld(board, kBoardKeyCtrl);
  input.cueSet = GetSoundOutputState(kSoundOutputCue, nullptr, 0, nullptr) != kOutputOff;
  return input;
}

void RunControlPass(SoundBoard* board) {
  UpdatePointerState(board);
  UpdateKeyState(board);
  TakePointerForPanel(board);
  // Must come before SlotInputOf: it moves the pointer away and evens out the button states, so a
  // click that chooses a MIDI target triggers no slot.
  TakePointerForMidiLearn(board);
  // The slots read the frame's edges as they were when it began.
  SlotInput input = SlotInputOf(board);
  GuardSlotInput(board, &input);
  RunWindowKeys(board);
  RunStopAllButton(board);
  RunStopAllChord(board);
  TriggerSlotUnderMouse(SlotPageOf(board), input);
  TriggerSlotsByKey(SlotPageOf(board), input);
  RunRepeatToggle(board);
  RunPlayModeToggle(board);
  RunPageButtons(board);
  RunPageKeys(board);
  DrawOtherPagesPlaying(board);
  // What other programs of the user's sent since the last frame.
  RunRemoteCommands(board);
  RunOscRemote(board);
  RunMidiControl(board);
  RunSettingsControl(board);
  AssignSlotUnderMouse(SlotPageOf(board), input);
  PlaceDroppedFiles(SlotPageOf(board));
  FinishSlotCopies(board->slots, SlotLookOf(board));
  RetryMissingSounds(board);
  RunSlotWheel(board);
  RunLoudnessMatch(board);
  ApplySlotLevels(board);

  // With pageIndex 2 and 20 slots a page this marks slots 40 to 59.
  const int first = board->pageIndex * kSlotsPerPage;
  for (int i = first; i < first + kSlotsPerPage; ++i) {
    SoundSlot* slot = board->slots[i];
    if (slot != nullptr) slot->hovered = IsInside(slot->rect, board->mouseX, board->mouseY) ? 1 : 0;
  }
}

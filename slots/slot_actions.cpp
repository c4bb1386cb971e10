#include "slots/slot_actions.h"

#include <cstring>

#include "app/startup_directory.h"
#include "board/board.h"
#include "board/board_keys.h"
#include "board/control_pass.h"
#include "platform/platform.h"
#include "slots/slot.h"

namespace {

constexpr char kSoundFilter[] =
    "SEファイル(*.wav;*.mp3;*.ogg)\0*.wav;*.mp3;*.ogg\0"
    "Waveファイル(*.wav)\0*.wav\0"
    "MP3ファイル(*.mp3)\0*.mp3\0"
    "Oggファイル(*.ogg)\0*.ogg\0";

// The dialog's buffers live for the whole run: the last filter pattern and
// the last chosen path are offered again next time.
char customFilter[256] = "Before files\0*.*";
char chosenPath[kPathLength];
char chosenTitle[kPathLength];

}  // namespace

namespace {

// Index of the current page's slot at (x, y), or -1.
int SlotIndexAt(const SoundBoard* board, int x, int y) {
  const int first = board->pageIndex * kSlotsPerPage;
  for (int i = first; i < first + kSlotsPerPage; ++i) {
    const SoundSlot* slot = board->slots[i];
    if (slot != nullptr && IsInside(slot->rect, x, y)) return i;
  }
  return -1;
}

}  // namespace

SoundSlot* FindSlotUnderMouse(SoundBoard* board) {
  const int index = SlotIndexAt(board, board->mouseX, board->mouseY);
  return index != -1 ? board->slots[index] : nullptr;
}

void TriggerSlot(SoundBoard* board, SoundSlot* slot) {
  if (GetSoundState(slot->soundHandle) != 0) {
    board->repeatArmed = 0;
    if (slot->soundHandle != -1 && GetSoundState(slot->soundHandle) == 1) {
      // With Shift held the sound fades out; a fading one stops at once.
      if (ShiftHeld(board) && slot->fading == 0) {
        FadeOutSound(slot->soundHandle, kFadeOutMilliseconds);
        slot->fading = 1;
      } else {
        StopSound(slot->soundHandle);
        slot->fading = 0;
      }
    }
    return;
  }
  if (GetSoundState(slot->soundHandle) == 0) {
    StartSound(slot->soundHandle, board->repeatArmed == 1 ? kPlayLoop : kPlayOnce, 1);
    slot->fading = 0;
  }
  board->repeatArmed = 0;
}

void TriggerSlotUnderMouse(SoundBoard* board) {
  SoundSlot* slot = FindSlotUnderMouse(board);
  if (slot != nullptr) TriggerSlot(board, slot);
}

void TriggerSlotsByKey(SoundBoard* board) {
  const int first = board->pageIndex * kSlotsPerPage;
  for (int i = 0; i < kSlotsPerPage; ++i) {
    const bool edge = board->playMode == 1 ? KeyPressEdge(board, i) : KeyReleaseEdge(board, i);
    SoundSlot* slot = board->slots[first + i];
    if (edge && slot != nullptr) TriggerSlot(board, slot);
  }
}

void AssignSlotUnderMouse(SoundBoard* board) {
  SetCurrentDirectoryA(startupDirectory);
  if (!RightPressEdge(board)) return;
  StopAllSounds(board);
  SoundSlot* slot = FindSlotUnderMouse(board);
  if (slot == nullptr) return;

  OPENFILENAMEA record;
  std::memset(&record, 0, sizeof record);
  record.lStructSize = sizeof record;
  record.hwndOwner = nullptr;
  record.lpstrFilter = kSoundFilter;
  record.lpstrCustomFilter = customFilter;
  record.nMaxCustFilter = sizeof customFilter;
  record.nFilterIndex = 0;
  record.lpstrFile = chosenPath;
  record.nMaxFile = sizeof chosenPath;
  record.lpstrFileTitle = chosenTitle;
  record.nMaxFileTitle = sizeof chosenTitle;
  record.lpstrInitialDir = "se";
  record.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (GetOpenFileNameA(&record) == 0) return;
  // The chosen file is kept in the board folder's sound folder, wherever
  // the dialog left the current directory.
  SetCurrentDirectoryA(startupDirectory);
  ReplaceSlotSound(slot, chosenPath);
}

void PlaceDroppedFiles(SoundBoard* board) {
  static DragFiles drop;
  while (GetDragFiles(&drop) == 1) {
    const int target = SlotIndexAt(board, drop.x, drop.y);
    if (target == -1) continue;
    const int pageEnd = (target / kSlotsPerPage + 1) * kSlotsPerPage;
    for (int k = 0; k < drop.count && target + k < pageEnd; ++k) {
      SoundSlot* slot = board->slots[target + k];
      if (slot != nullptr && drop.paths[k][0] != '\0') OfferSlotSound(slot, drop.paths[k]);
    }
  }
}

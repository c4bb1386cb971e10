/*
 * Turns the frame's pointer, keys and file drops into starts, stops, previews and new files for
 * the current page's slots. Clicks and keys both end in TriggerSlot or, with a cue output chosen,
 * PreviewSlot, so the two inputs behave alike. The one-shot repeat is shared through
 * page.repeatArmed, which TriggerSlot clears whatever else it does and previews leave alone. New
 * files come from the dialog or from a drop, and only the dialog route silences the board first.
 */
#include "slots/slot_actions.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "slots/board_notice.h"
#include "slots/slot.h"

namespace {

// The dialog reads pairs of label and pattern, each closed by a NUL, until it meets an empty
// string. The NUL written after the last pattern and the literal's own terminator form that end,
// so a pair added last needs its closing NUL too.
constexpr char kSoundFilter[] =
    "SEファイル(*.wav;*.mp3;*.ogg)\0*.wav;*.mp3;*.ogg\0"
    "Waveファイル(*.wav)\0*.wav\0"
    "MP3ファイル(*.mp3)\0*.mp3\0"
    "Oggファイル(*.ogg)\0*.ogg\0";

// The dialog's buffers live for the whole run: the last filter pattern and
// the last chosen path are offered again next time.
char customFilter[256] = "Before files\0*.*";
char chosenPath[kFullPathLength];
char chosenTitle[kPathLength];

}  // namespace

namespace {

// Index of the current page's slot at (x, y), or -1.
int SlotIndexAt(const SlotPage& page, int x, int y) {
  // Only the shown page's range is searched: page 2 gives indices 40 to 59.
  const int first = page.pageIndex * kSlotsPerPage;
  for (int i = first; i < first + kSlotsPerPage; ++i) {
    const SoundSlot* slot = page.slots[i];
    if (slot != nullptr && IsInside(slot->rect, x, y)) return i;
  }
  return -1;
}

}  // namespace

SoundSlot* FindSlotAt(const SlotPage& page, int x, int y) {
  const int index = SlotIndexAt(page, x, y);
  return index != -1 ? page.slots[index] : nullptr;
}

// Any nonzero state uses up the repeat and starts nothing, but only state 1 on a real handle is
// stopped or faded. State 0 starts the sound, looped when the repeat was armed, so the flag must
// be read before it is cleared.
void TriggerSlot(const SlotPage& page, const SlotInput& input, SoundSlot* slot) {
  if (GetSoundState(slot->soundHandle) != 0) {
    *page.repeatArmed = 0;
    if (slot->soundHandle != -1 && GetSoundState(slot->soundHandle) == 1) {
      // With Shift held the sound fades out; a fading one stops at once.
      if (input.shiftHeld && slot->fading == 0) {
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
    StartSound(slot->soundHandle, *page.repeatArmed == 1 ? kPlayLoop : kPlayOnce, 1);
    slot->fading = 0;
  }
  *page.repeatArmed = 0;
}

void PreviewSlot(SoundSlot* slot) {
  if (slot->soundHandle == -1) return;
  if (GetSoundPreviewState(slot->soundHandle) == 1) {
    StopSoundPreview(slot->soundHandle);
  } else {
    StartSoundPreview(slot->soundHandle);
  }
}

void TriggerSlotUnderMouse(const SlotPage& page, const SlotInput& input) {
  // A left edge and a middle press in the same frame still act once, and as a preview when a cue
  // output is chosen.
  const bool middle = input.middlePressEdge;
  if (!input.triggerEdge && !middle) return;
  SoundSlot* slot = FindSlotAt(page, input.mouseX, input.mouseY);
  if (slot == nullptr) return;
  if (input.cueSet && (middle || input.ctrlHeld)) {
    PreviewSlot(slot);
  } else {
    TriggerSlot(page, input, slot);
  }
}

// Bit i belongs to the page's slot i, so bit 3 on page 2 is slot index 43. Slots are handled in
// ascending order: when two keys trigger in one frame with the repeat armed, the lower slot takes
// it and the other plays once.
void TriggerSlotsByKey(const SlotPage& page, const SlotInput& input) {
  const int first = page.pageIndex * kSlotsPerPage;
  for (int i = 0; i < kSlotsPerPage; ++i) {
    SoundSlot* slot = page.slots[first + i];
    if ((input.keyTriggerEdges >> i & 1u) == 0 || slot == nullptr) continue;
    if (input.cueSet && input.ctrlHeld) {
      PreviewSlot(slot);
    } else {
      TriggerSlot(page, input, slot);
    }
  }
}

// Goes through the slots of all pages, since a sound may still play after its page was left.
void StopSlotSounds(const SlotPage& page) {
  for (int i = 0; i < kSlotCount; ++i) {
    SoundSlot* slot = page.slots[i];
    if (slot == nullptr || slot->soundHandle == -1) continue;
    if (GetSoundState(slot->soundHandle) == 1) StopSound(slot->soundHandle);
    // Cleared even when nothing plays, because a fade that ran to its end leaves the flag set.
    slot->fading = 0;
  }
  StopAllSoundPreviews();
}

void AssignSlotUnderMouse(const SlotPage& page, const SlotInput& input) {
  // Runs on every call, before the button test, so the relative folder given to the dialog below
  // resolves against the board folder.
  SetCurrentDirectoryA(page.boardFolder);
  if (!input.rightPressEdge) return;
  // Comes before the hit test, so a right press beside the slots also silences the board.
  StopSlotSounds(page);
  SoundSlot* slot = FindSlotAt(page, input.mouseX, input.mouseY);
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
  // Zero means that no file was chosen: the slot keeps its sound, though playback has already been
  // stopped.
  if (GetOpenFileNameA(&record) == 0) return;
  // The chosen file is kept in the board folder's sound folder, wherever
  // the dialog left the current directory.
  SetCurrentDirectoryA(page.boardFolder);
  ReplaceSlotSound(slot, chosenPath, page.look, page.mainVolume);
}

namespace {

// What a drop could not place: the files that were not taken (not sounds,
// or not loadable) and those past the page's last slot.
struct DropLeftovers {
  int refused;
  // Points into the drop's path buffer or at a literal, so it is good only until the next drop is
  // fetched.
  const char* firstRefused;
  int pastPage;
};

void SayLeftovers(const DropLeftovers& left) {
  if (left.refused == 0 && left.pastPage == 0) return;
  char refused[kPathLength + 64] = "";
  char past[96] = "";
  if (left.refused == 1) {
    std::snprintf(refused, sizeof refused, "置けなかったファイル: %s", left.firstRefused);
  } else if (left.refused > 1) {
    // Names the first file and counts the others: with three refused the text ends in 2.
    std::snprintf(refused, sizeof refused, "置けなかったファイル: %s ほか %d 件", left.firstRefused,
                  left.refused - 1);
  }
  if (left.pastPage > 0) {
    std::snprintf(past, sizeof past, "ページに入りきらない %d 件は置いていません", left.pastPage);
  }
  // The texts go in as arguments, not as the format, so a percent sign in a file name is printed
  // as it is.
  PostBoardNotice(NoticeTopic::kDrop, kNoticeFewSeconds, "%s%s%s", refused,
                  refused[0] != '\0' && past[0] != '\0' ? "。" : "", past);
}

}  // namespace

void PlaceDroppedFiles(const SlotPage& page) {
  static DragFiles drop;
  // Takes all waiting drops in one call; one that misses the slots is used up without a notice.
  while (GetDragFiles(&drop) == 1) {
    const int target = SlotIndexAt(page, drop.x, drop.y);
    if (target == -1) continue;
    if (page.assignLocked) {
      PostBoardNotice(NoticeTopic::kDrop, kNoticeFewSeconds, "%s", "ロック中は割り当てできません");
      continue;
    }
    // First index of the next page: a drop on index 47 ends at 60, leaving 13 slots, so 15 files
    // give two past the page. On the last page this also keeps the index inside the slot array.
    const int pageEnd = (target / kSlotsPerPage + 1) * kSlotsPerPage;
    DropLeftovers left = {0, nullptr, 0};
    for (int k = 0; k < drop.count; ++k) {
      if (target + k >= pageEnd) {
        ++left.pastPage;
        continue;
      }
      SoundSlot* slot = page.slots[target + k];
      // A refused file does not shift the later ones: of three files dropped at 47 with the second
      // refused, the others go to 47 and 49, and 48 stays as it was. An empty path counts as
      // refused and is reported as too long.
      const bool taken = slot != nullptr && drop.paths[k][0] != '\0' &&
                         OfferSlotSound(slot, drop.paths[k], page.look, page.mainVolume);
      if (taken) continue;
      if (left.refused++ == 0) {
        left.firstRefused = drop.paths[k][0] != '\0' ? FileNameOf(drop.paths[k]) : "(長すぎるパス)";
      }
    }
    SayLeftovers(left);
  }
}

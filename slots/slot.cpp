#include "slots/slot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "slots/board_notice.h"
#include "slots/list_name.h"
#include "slots/sound_folder.h"

namespace {

constexpr int kPlaybackBuffers = 3;
constexpr const char* kMissingLabel = "ファイルなし";
constexpr const char* kPreparingLabel = "コピー中…";
constexpr const char* kPreviewLabel = "試聴";
constexpr int kPreviewFrameWidth = 5;

// The copy into the sound folder running for each slot, by index.
SoundFolderJob* copies[kSlotCount];

SoundFolderJob*& CopyOf(const SoundSlot* slot) {
  return copies[slot->slotNumber - 1];
}

void StopCopy(SoundSlot* slot) {
  if (CopyOf(slot) == nullptr) return;
  SoundFolderJob* job = CopyOf(slot);
  CopyOf(slot) = nullptr;
  slot->preparing = 0;
  // One still running stops at its next block, by itself.
  CancelPlaceInSoundFolder(&job, 0);
}

void ClearNames(SoundSlot* slot) {
  std::memset(slot->filePath, 0, sizeof slot->filePath);
  std::memset(slot->displayName, 0, sizeof slot->displayName);
}

}  // namespace

int SlotGridX(int index) {
  return (index % 5) * 200 + 30;
}
int SlotGridY(int index) {
  return ((index / 5) % 4) * 173 + 30;
}

const char* FileNameOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

namespace {

// The listed name in the slot's name image, for a slot whose file is
// missing: drawn over its empty box until the file appears.
void RenderMissingName(SoundSlot* slot, const SlotLook& look) {
  char shown[kPathLength];
  ShownTextOf(slot->listName, shown);
  SetDrawTarget(slot->nameImage);
  ClearDrawTarget();
  DrawFormattedText(0, 0, look.colourBandText, look.nameFont, "%s", FileNameOf(shown));
  SetDrawTarget(kBackBuffer);
}

// A listed sound that did not load because none of its paths names
// anything (a file that does not load but is there is no missing one).
void MarkIfMissing(SoundSlot* slot, const char (*paths)[kPathLength], int count,
                   const SlotLook& look) {
  bool there = false;
  for (int i = 0; i < count; ++i) {
    there = there || GetFileAttributesA(paths[i]) != INVALID_FILE_ATTRIBUTES;
  }
  // The list's placeholder for an empty slot is not waited for.
  const bool placeholder = std::strcmp(slot->listName, kNoSoundName) == 0;
  slot->missing = count > 0 && !there && !placeholder ? 1 : 0;
  slot->notice = slot->missing == 1   ? SlotNotice::kMissing
                 : count > 0 && there ? SlotNotice::kNotLoaded
                                      : SlotNotice::kNone;
  if (slot->missing == 1) RenderMissingName(slot, look);
}

}  // namespace

SoundSlot* CreateSlot(int index, int x, int y, const char* listName, const SlotLook& look) {
  SoundSlot* slot = static_cast<SoundSlot*>(std::calloc(1, sizeof(SoundSlot)));
  if (slot == nullptr) return nullptr;
  slot->slotNumber = index + 1;
  slot->hovered = 0;
  slot->x = x;
  slot->y = y;
  slot->nameImage = MakeImage(kNameImageWidth, look.nameFontSize, 1);
  MakeSlotMarkImages(slot, look);
  slot->rect = {x, y, x + kSlotWidth, y + kSlotHeight};
  ClearNames(slot);
  std::memset(slot->listName, 0, sizeof slot->listName);
  slot->soundHandle = -1;

  // A name that does not fit behind the folder prefix leaves the slot empty
  // rather than loading some other, cut-off name.
  char paths[2][kPathLength];
  const int count = SoundPathsOfListName(listName, paths);
  if (count > 0) std::snprintf(slot->listName, sizeof slot->listName, "%s", listName);
  for (int i = 0; i < count && slot->soundHandle == -1; ++i) {
    slot->soundHandle = LoadSound(paths[i], kPlaybackBuffers);
    if (slot->soundHandle != -1)
      std::snprintf(slot->filePath, sizeof slot->filePath, "%s", paths[i]);
  }
  if (slot->soundHandle == -1) {
    ClearNames(slot);
    MarkIfMissing(slot, paths, count, look);
  } else {
    RenderSlotName(slot, look);
  }
  return slot;
}

void RenderSlotName(SoundSlot* slot, const SlotLook& look) {
  char scratch[kPathLength];
  ShownTextOf(FileNameOf(slot->filePath), scratch);
  char* name = scratch;
  char* dot = std::strrchr(name, '.');
  if (dot != nullptr) *dot = '\0';
  std::memset(slot->displayName, 0, sizeof slot->displayName);
  std::snprintf(slot->displayName, sizeof slot->displayName, "%s", name);

  SetDrawTarget(slot->nameImage);
  ClearDrawTarget();
  DrawFormattedText(0, 0, look.colourText, look.nameFont, "%s", slot->displayName);
  SetDrawTarget(kBackBuffer);
}

namespace {

SlotNotice NoticeOf(PlaceResult placed) {
  switch (placed) {
    case PlaceResult::kPreparing:
      return SlotNotice::kPreparing;
    case PlaceResult::kCopyFailed:
      return SlotNotice::kCopyFailed;
    case PlaceResult::kNameTooLong:
      return SlotNotice::kNameTooLong;
    case PlaceResult::kNotRegular:
      return SlotNotice::kNotRegular;
    case PlaceResult::kPlaced:
    case PlaceResult::kCancelled:
      break;
  }
  return SlotNotice::kNone;
}

// Says on the board what became of a file whose place in the sound folder
// could not be made as asked.
void SayPlaceOutcome(SlotNotice notice, const char* path) {
  switch (notice) {
    case SlotNotice::kCopyFailed:
      PostBoardNotice(NoticeTopic::kSoundFolder, kNoticeFewSeconds,
                      "se フォルダーにコピーできません（終了までは元の場所から鳴らします）: %s",
                      FileNameOf(path));
      break;
    case SlotNotice::kNameTooLong:
      PostBoardNotice(
          NoticeTopic::kSoundFolder, kNoticeFewSeconds,
          "名前が長すぎて se フォルダーに置けません（終了までは元の場所から鳴らします）: %s",
          FileNameOf(path));
      break;
    case SlotNotice::kNotRegular:
      PostBoardNotice(NoticeTopic::kSoundFolder, kNoticeFewSeconds,
                      "通常のファイルではないためコピーしません: %s", FileNameOf(path));
      break;
    default:
      break;
  }
}

// The slot takes sound, loaded from the file at chosenPath, and names it
// by the file's place in the sound folder: at once for a file inside it;
// for one from elsewhere once its copy there has ended. Until then the
// sound plays from chosenPath and the slot list keeps the slot's earlier
// name, so that a list written meanwhile never names an unfinished copy.
void TakeSound(SoundSlot* slot, int sound, const char* chosenPath, const SlotLook& look,
               float mainVolume) {
  StopCopy(slot);
  slot->soundHandle = sound;
  slot->levelDb = 0;  // the level goes with the sound
  slot->loudness = SlotLoudness{};
  slot->fading = 0;
  slot->missing = 0;
  slot->notice = SlotNotice::kNone;
  static char here[kFullPathLength];
  if (GetCurrentDirectoryA(sizeof here, here) == 0) here[0] = '\0';
  char listName[kPathLength];
  std::snprintf(listName, sizeof listName, "%s", slot->listName);
  const PlaceResult placed =
      BeginPlaceInSoundFolder(chosenPath, here, &CopyOf(slot), slot->filePath, listName);
  if (placed == PlaceResult::kPreparing) {
    std::snprintf(slot->filePath, sizeof slot->filePath, "%s", chosenPath);
    slot->preparing = 1;
    slot->notice = SlotNotice::kPreparing;
  } else {
    std::snprintf(slot->listName, sizeof slot->listName, "%s", listName);
    slot->notice = NoticeOf(placed);
    SayPlaceOutcome(slot->notice, chosenPath);
  }
  RenderSlotName(slot, look);
  SetSoundVolume(PlatformLevel(mainVolume), slot->soundHandle);
}

int LoadChosen(const char* path) {
  if (!FitsOnOneLine(path)) return -1;
  return std::strlen(path) < kFullPathLength ? LoadSound(path, kPlaybackBuffers) : -1;
}

}  // namespace

bool FitsOnOneLine(const char* path) {
  return std::strpbrk(path, "\r\n") == nullptr;
}

void ReplaceSlotSound(SoundSlot* slot, const char* newPath, const SlotLook& look,
                      float mainVolume) {
  // The slot keeps what it had when the chosen file cannot be taken: with
  // no sound device, choosing a slot's own file again must not lose it.
  if (!FitsOnOneLine(newPath)) {
    PostBoardNotice(NoticeTopic::kChosenFile, kNoticeFewSeconds,
                    "名前に改行があるファイルは一覧に書けないため使えません: %s",
                    FileNameOf(newPath));
  } else if (!OfferSlotSound(slot, newPath, look, mainVolume)) {
    PostBoardNotice(NoticeTopic::kChosenFile, kNoticeFewSeconds, "読み込めません: %s",
                    FileNameOf(newPath));
  }
}

bool OfferSlotSound(SoundSlot* slot, const char* path, const SlotLook& look, float mainVolume) {
  const int sound = LoadChosen(path);
  if (sound == -1) {
    slot->notice = SlotNotice::kNotLoaded;
    return false;
  }
  DeleteSound(slot->soundHandle);
  ClearNames(slot);
  TakeSound(slot, sound, path, look, mainVolume);
  return true;
}

int FinishSlotCopies(SoundSlot* const* slots, const SlotLook& look) {
  static char loadPath[kFullPathLength];
  char listName[kPathLength];
  int changed = 0;
  for (int i = 0; i < kSlotCount; ++i) {
    SoundSlot* slot = slots[i];
    if (copies[i] == nullptr || slot == nullptr) continue;
    const PlaceResult placed = PollPlaceInSoundFolder(&copies[i], loadPath, listName);
    if (placed == PlaceResult::kPreparing) continue;
    slot->preparing = 0;
    slot->notice = NoticeOf(placed);
    if (placed == PlaceResult::kCancelled) continue;
    SayPlaceOutcome(slot->notice, loadPath);
    // The sound goes on playing from where it was loaded; the slot is now
    // named by its copy (or by its bare name where none could be made).
    std::snprintf(slot->filePath, sizeof slot->filePath, "%s", loadPath);
    std::snprintf(slot->listName, sizeof slot->listName, "%s", listName);
    RenderSlotName(slot, look);
    ++changed;
  }
  return changed;
}

int SettleSlotCopies(SoundSlot* const* slots, const SlotLook& look, int milliseconds) {
  const long long until = GetNowMilliseconds() + milliseconds;
  for (SoundFolderJob* job : copies) {
    if (job == nullptr) continue;
    const long long left = until - GetNowMilliseconds();
    if (left <= 0) break;
    AwaitPlaceInSoundFolder(job, static_cast<int>(left));
  }
  return FinishSlotCopies(slots, look);
}

void EndSlotCopies(SoundSlot* const* slots, int milliseconds) {
  for (int i = 0; i < kSlotCount; ++i) {
    if (copies[i] == nullptr) continue;
    std::fprintf(stderr,
                 "zarbelle: the board ended before \"%s\" was copied into the se folder; "
                 "slot %d keeps the name it had before\n",
                 ChosenPathOf(copies[i]), i + 1);
    if (slots[i] != nullptr) {
      slots[i]->preparing = 0;
      slots[i]->notice = SlotNotice::kCopyUnfinished;
    }
    // One that does not stop in time (a read that hangs) is left to end
    // by itself, or with the process.
    CancelPlaceInSoundFolder(&copies[i], milliseconds);
  }
}

bool RetryMissingSound(SoundSlot* slot, const SlotLook& look, int level) {
  if (slot->missing == 0) return false;
  char paths[2][kPathLength];
  const int count = SoundPathsOfListName(slot->listName, paths);
  for (int i = 0; i < count && slot->soundHandle == -1; ++i) {
    if (GetFileAttributesA(paths[i]) == INVALID_FILE_ATTRIBUTES) continue;
    slot->soundHandle = LoadSound(paths[i], kPlaybackBuffers);
    if (slot->soundHandle != -1) {
      std::snprintf(slot->filePath, sizeof slot->filePath, "%s", paths[i]);
    }
  }
  if (slot->soundHandle == -1) return false;
  slot->missing = 0;
  slot->notice = SlotNotice::kNone;
  slot->fading = 0;
  RenderSlotName(slot, look);
  SetSoundVolume(level, slot->soundHandle);
  return true;
}

int PlatformLevel(float percent) {
  return static_cast<int>(static_cast<double>(percent) * 255.0 / 100.0);
}

void DrawHalo(const ButtonRect& rect, Colour colour) {
  DrawRect(rect.x1 - kHaloMargin, rect.y1 - kHaloMargin, rect.x2 + kHaloMargin,
           rect.y2 + kHaloMargin, colour, 1);
}

void DrawSlot(SoundSlot* slot, const SlotLook& look) {
  if (slot->hovered == 1) {
    DrawHalo(slot->rect, look.colourHover);
    if (look.levelShownSlot == slot->slotNumber && slot->soundHandle != -1) {
      // The wheel turns its level: its name with the level.
      char label[kPathLength + kMarkTextLength];
      std::snprintf(label, sizeof label, "%s の音量 %+d dB", slot->displayName, slot->levelDb);
      const int width = FormattedTextWidth(look.nameFont, "%s", label);
      DrawFormattedText((look.windowWidth - width) / 2, 1, look.colourText, look.nameFont, "%s",
                        label);
    } else {
      const int width = FormattedTextWidth(look.nameFont, "%s", slot->displayName);
      DrawFormattedText((look.windowWidth - width) / 2, 1, look.colourText, look.nameFont, "%s",
                        slot->displayName);
    }
  }
  const ButtonRect& r = slot->rect;
  // A band along the bottom (its preview plays, its copy runs) takes that
  // part of the button: the marks stand above it, and the name and marks
  // inside the preview's frame, so that neither covers any of them.
  const bool previewed = slot->soundHandle != -1 && GetSoundPreviewState(slot->soundHandle) == 1;
  const int bandTop = r.y2 - look.nameFontSize - 8;
  if (slot->soundHandle == -1) {
    DrawRect(r.x1, r.y1, r.x2, r.y2, look.colourEmpty, 1);
    // A missing file: its name on a band of its own over the empty box,
    // under a line that says it is missing.
    if (slot->missing == 1) {
      const int top = r.y1 + 2 * look.nameFontSize;
      DrawRect(r.x1, top, r.x2, top + 2 * look.nameFontSize + 6, look.colourBand, 1);
      DrawFormattedText(r.x1 + 2, top + 2, look.colourBandText, look.nameFont, "%s", kMissingLabel);
      DrawImage(r.x1 + 2, top + look.nameFontSize + 4, slot->nameImage, 1);
    }
  } else {
    const bool playing = GetSoundState(slot->soundHandle) == 1;
    DrawRect(r.x1, r.y1, r.x2, r.y2, playing ? look.colourActive : look.colourIdle, 1);
    DrawImage(r.x1 + (previewed ? kPreviewFrameWidth : 0), r.y1 + look.nameFontSize,
              slot->nameImage, 1);
    ButtonRect marks = r;
    if (previewed) {
      marks = {r.x1 + kPreviewFrameWidth, r.y1, r.x2 - kPreviewFrameWidth, bandTop};
    } else if (slot->preparing == 1) {
      marks.y2 = bandTop;
    }
    DrawSlotMarksIn(slot, look, marks);
    // Its copy into the sound folder runs: a band across the lower part.
    if (slot->preparing == 1) {
      DrawRect(r.x1, bandTop, r.x2, r.y2, look.colourBand, 1);
      DrawFormattedText(r.x1 + 4, bandTop + 4, look.colourBandText, look.nameFont, "%s",
                        kPreparingLabel);
    }
  }
  // Its preview plays on the cue output: a frame all round and a band
  // along the bottom, whatever the main output does.
  if (previewed) {
    for (int i = 0; i < kPreviewFrameWidth; ++i) {
      DrawRect(r.x1 + i, r.y1 + i, r.x2 - i, r.y2 - i, look.colourPreview, 0);
    }
    DrawRect(r.x1, bandTop, r.x2, r.y2, look.colourPreview, 1);
    DrawFormattedText(r.x1 + 4, bandTop + 4, look.colourBand, look.nameFont, "%s", kPreviewLabel);
  }
  DrawFormattedText(r.x1, r.y1, look.colourText, look.nameFont, "%d", slot->slotNumber);
}

#include "slots/slot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board_notice.h"
#include "slots/list_name.h"
#include "slots/sound_folder.h"

namespace {

constexpr int kPlaybackBuffers = 3;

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

SoundSlot* CreateSlot(int index, int x, int y, const char* listName, const SlotLook& look) {
  SoundSlot* slot = static_cast<SoundSlot*>(std::calloc(1, sizeof(SoundSlot)));
  if (slot == nullptr) return nullptr;
  slot->slotNumber = index + 1;
  slot->hovered = 0;
  slot->x = x;
  slot->y = y;
  slot->nameImage = MakeImage(kNameImageWidth, look.nameFontSize, 1);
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
  } else {
    RenderSlotName(slot, look);
  }
  return slot;
}

void RenderSlotName(SoundSlot* slot, const SlotLook& look) {
  char scratch[kPathLength];
  ShownTextOf(slot->filePath, scratch);
  char* name = const_cast<char*>(FileNameOf(scratch));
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

// The slot takes sound, loaded from the file at chosenPath, and names it
// by the file's place in the sound folder.
void TakeSound(SoundSlot* slot, int sound, const char* chosenPath, const SlotLook& look,
               float mainVolume) {
  slot->soundHandle = sound;
  slot->fading = 0;
  PlaceInSoundFolder(chosenPath, slot->filePath, slot->listName);
  RenderSlotName(slot, look);
  SetSoundVolume(PlatformLevel(mainVolume), slot->soundHandle);
}

int LoadChosen(const char* path) {
  if (!FitsOnOneLine(path)) return -1;
  return std::strlen(path) < kPathLength ? LoadSound(path, kPlaybackBuffers) : -1;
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
  if (sound == -1) return false;
  DeleteSound(slot->soundHandle);
  ClearNames(slot);
  TakeSound(slot, sound, path, look, mainVolume);
  return true;
}

int PlatformLevel(float percent) {
  return static_cast<int>(static_cast<double>(percent) * 255.0 / 100.0);
}

void DrawHalo(const ButtonRect& rect, Colour colour) {
  DrawRect(rect.x1 - kHaloMargin, rect.y1 - kHaloMargin, rect.x2 + kHaloMargin,
           rect.y2 + kHaloMargin, colour, 1);
}

void DrawSlot(const SoundSlot* slot, const SlotLook& look) {
  if (slot->hovered == 1) {
    const int width = FormattedTextWidth(look.nameFont, "%s", slot->displayName);
    DrawHalo(slot->rect, look.colourHover);
    DrawFormattedText((look.windowWidth - width) / 2, 1, look.colourText, look.nameFont, "%s",
                      slot->displayName);
  }
  const ButtonRect& r = slot->rect;
  if (slot->soundHandle == -1) {
    DrawRect(r.x1, r.y1, r.x2, r.y2, look.colourEmpty, 1);
  } else {
    const bool playing = GetSoundState(slot->soundHandle) == 1;
    DrawRect(r.x1, r.y1, r.x2, r.y2, playing ? look.colourActive : look.colourIdle, 1);
    DrawImage(r.x1, r.y1 + look.nameFontSize, slot->nameImage, 1);
  }
  DrawFormattedText(r.x1, r.y1, look.colourText, look.nameFont, "%d", slot->slotNumber);
}

#include "slots/slot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"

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

SoundSlot* CreateSlot(int index, int x, int y, const char* listName) {
  SoundSlot* slot = static_cast<SoundSlot*>(std::calloc(1, sizeof(SoundSlot)));
  if (slot == nullptr) return nullptr;
  slot->slotNumber = index + 1;
  slot->hovered = 0;
  slot->x = x;
  slot->y = y;
  slot->nameImage = MakeImage(kNameImageWidth, theBoard->nameFontSize, 1);
  slot->rect = {x, y, x + kSlotWidth, y + kSlotHeight};
  ClearNames(slot);
  slot->soundHandle = -1;

  // A name that does not fit behind the folder prefix leaves the slot empty
  // rather than loading some other, cut-off name.
  const size_t prefixLength = std::strlen(kSoundFolderPrefix);
  if (listName[0] != '\0' && prefixLength + std::strlen(listName) < sizeof slot->filePath) {
    std::memcpy(slot->filePath, kSoundFolderPrefix, prefixLength);
    std::strcpy(slot->filePath + prefixLength, listName);
    slot->soundHandle = LoadSound(slot->filePath, kPlaybackBuffers);
  }
  if (slot->soundHandle == -1) {
    ClearNames(slot);
  } else {
    RenderSlotName(slot);
  }
  return slot;
}

void RenderSlotName(SoundSlot* slot) {
  char scratch[kPathLength];
  std::snprintf(scratch, sizeof scratch, "%s", slot->filePath);
  char* name = const_cast<char*>(FileNameOf(scratch));
  char* dot = std::strrchr(name, '.');
  if (dot != nullptr) *dot = '\0';
  std::memset(slot->displayName, 0, sizeof slot->displayName);
  std::snprintf(slot->displayName, sizeof slot->displayName, "%s", name);

  SetDrawTarget(slot->nameImage);
  ClearDrawTarget();
  DrawFormattedText(0, 0, theBoard->colourText, theBoard->nameFont, "%s", slot->displayName);
  SetDrawTarget(kBackBuffer);
}

void ReplaceSlotSound(SoundSlot* slot, const char* newPath) {
  DeleteSound(slot->soundHandle);
  slot->soundHandle = -1;
  std::memset(slot->filePath, 0, sizeof slot->filePath);
  if (std::strlen(newPath) < sizeof slot->filePath) {
    std::strcpy(slot->filePath, newPath);
    slot->soundHandle = LoadSound(newPath, kPlaybackBuffers);
  }
  if (slot->soundHandle == -1) {
    ClearNames(slot);
    return;
  }
  RenderSlotName(slot);
  SetSoundVolume(PlatformLevel(theBoard->mainVolume), slot->soundHandle);
}

void DrawSlot(SoundSlot* slot) {
  const SoundBoard* board = theBoard;
  if (slot->hovered == 1) {
    const int width = FormattedTextWidth(board->nameFont, "%s", slot->displayName);
    DrawHoverHalo(board, slot->rect);
    DrawFormattedText((kScreenWidth - width) / 2, 1, board->colourText, board->nameFont, "%s",
                      slot->displayName);
  }
  const ButtonRect& r = slot->rect;
  if (slot->soundHandle == -1) {
    DrawRect(r.x1, r.y1, r.x2, r.y2, board->colourEmpty, 1);
  } else {
    const bool playing = GetSoundState(slot->soundHandle) == 1;
    DrawRect(r.x1, r.y1, r.x2, r.y2, playing ? board->colourActive : board->colourIdle, 1);
    DrawImage(r.x1, r.y1 + board->nameFontSize, slot->nameImage, 1);
  }
  DrawFormattedText(r.x1, r.y1, board->colourText, board->nameFont, "%d", slot->slotNumber);
}

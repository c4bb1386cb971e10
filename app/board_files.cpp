#include "app/board_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/startup_directory.h"
#include "persistence/board_text.h"
#include "platform/platform.h"
#include "slots/list_name.h"
#include "slots/slot.h"

namespace {

static_assert(kListedSlots == kSlotCount, "one list line for each slot");

// Enough of either file for the board (the list is also read only up to its
// 120th line end); what lies past it is no setting or name.
constexpr size_t kMaxSettingsText = 1 << 20;
constexpr size_t kMaxListText = 16 << 20;

// The file's text, up to limit bytes or its lines-th line end; false when
// it does not open.
bool ReadText(const char* name, size_t limit, int lines, std::string* text) {
  text->clear();
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return false;
  char block[4096];
  int seen = 0;
  while (text->size() < limit && seen < lines) {
    const size_t got = std::fread(block, 1, sizeof block, file);
    if (got == 0) break;
    for (size_t i = 0; i < got; ++i) seen += block[i] == '\n' ? 1 : 0;
    text->append(block, got);
  }
  std::fclose(file);
  return true;
}

// Creates an empty file where none is; never truncates one that exists but
// could not be read.
void CreateEmptyIfMissing(const char* name) {
  std::FILE* file = std::fopen(name, "wx");
  if (file != nullptr) std::fclose(file);
}

void LoadSettings(SoundBoard* board) {
  BoardSettings settings = DefaultSettings();
  std::string text;
  if (ReadText(kConfigFileName, kMaxSettingsText, 1 << 30, &text)) {
    ParseSettings(text, &settings);
  } else {
    CreateEmptyIfMissing(kConfigFileName);
  }
  board->mainVolume = settings.mainVolume;
  board->page6Volume = settings.page6Volume;
  board->playMode = settings.playMode;
}

// The list's 120 names; all empty when the file does not open. False then.
bool ReadSlotList(char (*names)[kListNameLength]) {
  std::string text;
  const bool listed = ReadText(kSlotListFileName, kMaxListText, kListedSlots, &text);
  ParseSlotList(text, names);
  return listed;
}

// Asks the platform to start loading every listed sound at once; the slots
// then load them one by one, in order, as before.
void PrefetchListedSounds(const char (*names)[kListNameLength]) {
  static char paths[kSlotCount][2][kPathLength];
  const char* pathList[kSlotCount * 2];
  int count = 0;
  for (int i = 0; i < kSlotCount; ++i) {
    // The same paths CreateSlot tries, the likelier first.
    const int tried = SoundPathsOfListName(names[i], paths[i]);
    for (int k = 0; k < tried; ++k) pathList[count++] = paths[i][k];
  }
  if (count > 0) PrefetchSounds(pathList, count);
}

// The slot list as read once at start-up: by PrefetchBoardSounds when it
// runs, else by LoadBoardFiles.
struct ListedNames {
  bool read;
  bool listed;  // the file opened
  char names[kSlotCount][kListNameLength];
};
ListedNames listedNames;

const ListedNames& ReadSlotListOnce() {
  if (!listedNames.read) {
    listedNames.listed = ReadSlotList(listedNames.names);
    listedNames.read = true;
  }
  return listedNames;
}

void LoadSlotList(SoundBoard* board) {
  const ListedNames& list = ReadSlotListOnce();
  for (int i = 0; i < kSlotCount; ++i) {
    board->slots[i] = CreateSlot(i, SlotGridX(i), SlotGridY(i), list.names[i], SlotLookOf(board));
  }
  if (!list.listed) CreateEmptyIfMissing(kSlotListFileName);
  // A later board of the same run (tests make many) reads the list again.
  listedNames.read = false;
}

// One retry: a save is the only place the board is kept, so a passing
// fault (an interrupted write, a busy file) gets a second chance.
void SaveWithRetry(const char* name, const std::string& content) {
  const unsigned size = static_cast<unsigned>(content.size());
  if (SaveFileWhole(name, content.data(), size) == 0) return;
  SaveFileWhole(name, content.data(), size);
}

}  // namespace

void PrefetchBoardSounds() {
  listedNames.read = false;
  const ListedNames& list = ReadSlotListOnce();
  if (list.listed) PrefetchListedSounds(list.names);
}

void LoadBoardFiles(SoundBoard* board) {
  LoadSettings(board);
  LoadSlotList(board);
}

void SaveBoardFiles(SoundBoard* board) {
  SetCurrentDirectoryA(startupDirectory);

  const BoardSettings settings = {board->mainVolume, board->page6Volume, board->playMode};
  SaveWithRetry(kConfigFileName, FormatSettings(settings));

  // Each slot's list name, also while its sound did not load (a missing
  // sound folder or a briefly unreadable file must not wipe the list).
  const char* names[kSlotCount];
  for (int i = 0; i < kSlotCount; ++i) {
    names[i] = board->slots[i] != nullptr ? board->slots[i]->listName : nullptr;
  }
  SaveWithRetry(kSlotListFileName, FormatSlotList(names));
}

#include "persistence/board_files.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/startup_directory.h"
#include "board/board.h"
#include "platform/platform.h"
#include "slots/list_name.h"
#include "slots/slot.h"

namespace {

constexpr int kLineBufferLength = 260;

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// Passes a UTF-8 byte-order mark at the start of a file (Notepad writes
// one); anything else is read from the start.
void SkipByteOrderMark(std::FILE* file) {
  unsigned char mark[3] = {};
  if (std::fread(mark, 1, sizeof mark, file) == sizeof mark && mark[0] == 0xef && mark[1] == 0xbb &&
      mark[2] == 0xbf) {
    return;
  }
  std::rewind(file);
}

float ReadLevel(std::FILE* file, float fallback) {
  float value = 0.0f;
  if (std::fscanf(file, "%f", &value) != 1 || std::isnan(value)) return fallback;
  if (value > 100.0f) return 100.0f;
  if (value < 0.0f) return 0.0f;
  return value;
}

// Creates an empty file where none is; never truncates one that exists but
// could not be read.
void CreateEmptyIfMissing(const char* name) {
  std::FILE* file = std::fopen(name, "wx");
  if (file != nullptr) std::fclose(file);
}

void LoadSettings(SoundBoard* board) {
  std::FILE* file = std::fopen(kConfigFileName, "r");
  if (file == nullptr) {
    board->mainVolume = 50.0f;
    board->page6Volume = 50.0f;
    board->playMode = 1;
    CreateEmptyIfMissing(kConfigFileName);
    return;
  }
  SkipByteOrderMark(file);
  board->mainVolume = ReadLevel(file, 50.0f);
  board->page6Volume = ReadLevel(file, 50.0f);
  int mode = 0;
  if (std::fscanf(file, "%d", &mode) == 1) board->playMode = mode >= 1 ? 1 : 0;
  std::fclose(file);
}

// Reads the next line into buffer, without its line ending. A line too long
// for the buffer, or holding a NUL byte (no file name does; a damaged file
// may), is read to its end and reads as empty, so the lines after it still
// name the slots they belong to.
void ReadListLine(std::FILE* file, char (&buffer)[kLineBufferLength]) {
  std::memset(buffer, 0, sizeof buffer);
  size_t length = 0;
  bool unusable = false;
  for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) {
    if (c == '\0' || length + 1 == sizeof buffer) unusable = true;
    if (!unusable) buffer[length++] = static_cast<char>(c);
  }
  if (unusable) buffer[0] = '\0';
  // Windows line ends, also doubled by a conversion that added one more.
  length = std::strlen(buffer);
  while (length > 0 && buffer[length - 1] == '\r') buffer[--length] = '\0';
  // A name must stay inside the sound folder.
  if (!IsListableName(buffer)) buffer[0] = '\0';
}

// Asks the platform to start loading every listed sound at once; the slots
// then load them one by one, in order, as before.
void PrefetchListedSounds(const char (*lines)[kLineBufferLength]) {
  static char paths[kSlotCount][2][kPathLength];
  const char* pathList[kSlotCount * 2];
  int count = 0;
  for (int i = 0; i < kSlotCount; ++i) {
    // The same paths CreateSlot tries, the likelier first.
    const int tried = SoundPathsOfListName(lines[i], paths[i]);
    for (int k = 0; k < tried; ++k) pathList[count++] = paths[i][k];
  }
  if (count > 0) PrefetchSounds(pathList, count);
}

// The list's 120 lines; all empty when the file does not open. False then.
bool ReadSlotList(char (*lines)[kLineBufferLength]) {
  std::FILE* file = std::fopen(kSlotListFileName, "r");
  if (file != nullptr) SkipByteOrderMark(file);
  for (int i = 0; i < kSlotCount; ++i) {
    if (file != nullptr) {
      ReadListLine(file, lines[i]);
    } else {
      lines[i][0] = '\0';
    }
  }
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

void LoadSlotList(SoundBoard* board) {
  static char lines[kSlotCount][kLineBufferLength];
  const bool listed = ReadSlotList(lines);
  for (int i = 0; i < kSlotCount; ++i) {
    board->slots[i] = CreateSlot(i, SlotGridX(i), SlotGridY(i), lines[i]);
  }
  if (!listed) CreateEmptyIfMissing(kSlotListFileName);
}

// The slot's list name, also while its sound did not load (a missing sound
// folder or a briefly unreadable file must not wipe the list at exit).
const char* SavedNameOf(const SoundSlot* slot) {
  if (slot == nullptr || slot->listName[0] == '\0') return kNoSoundName;
  // A name with a line break would split its line and move every later
  // slot onto the wrong line: it cannot be kept in the list.
  return std::strpbrk(slot->listName, "\r\n") == nullptr ? slot->listName : kNoSoundName;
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
  static char lines[kSlotCount][kLineBufferLength];
  if (ReadSlotList(lines)) PrefetchListedSounds(lines);
}

void LoadBoardFiles(SoundBoard* board) {
  LoadSettings(board);
  LoadSlotList(board);
}

void SaveBoardFiles(SoundBoard* board) {
  SetCurrentDirectoryA(startupDirectory);

  char settings[128];
  const int length = std::snprintf(settings, sizeof settings, "%f\n%f\n%d\n", board->mainVolume,
                                   board->page6Volume, board->playMode == 1 ? 1 : 0);
  SaveWithRetry(kConfigFileName, std::string(settings, static_cast<size_t>(length)));

  std::string list;
  // A first name that itself begins like a byte-order mark would lose those
  // bytes at the next start, which skips one: the list then starts with one.
  if (std::strncmp(SavedNameOf(board->slots[0]), kByteOrderMark, 3) == 0) list = kByteOrderMark;
  for (int i = 0; i < kSlotCount; ++i) {
    list += SavedNameOf(board->slots[i]);
    list += '\n';
  }
  SaveWithRetry(kSlotListFileName, list);
}

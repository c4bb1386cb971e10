#include "app/board_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/save_journal.h"
#include "app/show_file.h"
#include "board/board.h"
#include "board/startup_directory.h"
#include "persistence/board_text.h"
#include "platform/platform.h"
#include "slots/board_notice.h"
#include "slots/list_name.h"
#include "slots/slot.h"

namespace {

static_assert(kListedSlots == kSlotCount, "one list line for each slot");

// Enough of either file for the board (the list is also read only up to its
// 120th line end); what lies past it is no setting or name.
constexpr size_t kMaxSettingsText = 1 << 20;
constexpr size_t kMaxListText = 16 << 20;
// A board's own file is a few kilobytes; one past this is no file of the
// board's, and is kept as it is rather than cut short by a save.
constexpr size_t kMaxShowText = 4 << 20;

struct TextTarget {
  std::string* text;
  size_t limit;
  int lines;
  int seen;
};

int TakePart(const char* part, unsigned size, void* context) {
  TextTarget* target = static_cast<TextTarget*>(context);
  for (unsigned i = 0; i < size; ++i) target->seen += part[i] == '\n' ? 1 : 0;
  target->text->append(part, size);
  return target->text->size() < target->limit && target->seen < target->lines ? 1 : 0;
}

// The file's text, up to limit bytes or its lines-th line end: 0, or
// kReadMissing / kReadRefused (a file there that cannot be read, or no
// regular file: never waited on).
int ReadText(const char* name, size_t limit, int lines, std::string* text) {
  text->clear();
  TextTarget target = {text, limit, lines, 0};
  const int read = ReadFileByParts(name, TakePart, &target);
  if (read != 0) text->clear();
  return read;
}

// Creates an empty file where none is; never truncates one that exists but
// could not be read.
void CreateEmptyIfMissing(const char* name) {
  std::FILE* file = std::fopen(name, "wx");
  if (file != nullptr) std::fclose(file);
}

void SayUnreadable(NoticeTopic topic, const char* name) {
  PostBoardNotice(topic, kNoticeUntilCleared,
                  "%s を読めません（権限がないか、普通のファイルではありません）。"
                  "変更するまでそのまま残します。",
                  name);
}

// True when config.txt is there but could not be read.
bool LoadSettings(SoundBoard* board) {
  BoardSettings settings = DefaultSettings();
  std::string text;
  const int read = ReadText(kConfigFileName, kMaxSettingsText, 1 << 30, &text);
  if (read == 0) {
    ParseSettings(text, &settings);
  } else if (read == kReadMissing) {
    CreateEmptyIfMissing(kConfigFileName);
  } else {
    SayUnreadable(NoticeTopic::kSettingsUnread, kConfigFileName);
  }
  board->mainVolume = settings.mainVolume;
  board->page6Volume = settings.page6Volume;
  board->playMode = settings.playMode;
  return read == kReadRefused;
}

// The list's 120 names; all empty when the file does not open. What
// ReadText gave.
int ReadSlotList(char (*names)[kListNameLength]) {
  std::string text;
  const int read = ReadText(kSlotListFileName, kMaxListText, kListedSlots, &text);
  ParseSlotList(text, names);
  return read;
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
  int result;  // what ReadText gave
  char names[kSlotCount][kListNameLength];
};
ListedNames listedNames;

const ListedNames& ReadSlotListOnce() {
  if (!listedNames.read) {
    listedNames.result = ReadSlotList(listedNames.names);
    listedNames.read = true;
  }
  return listedNames;
}

// The sounds the list names that did not load, said once with the first
// of their names.
void SayUnloadedSounds(const SoundBoard* board) {
  int missing = 0;
  const char* first = nullptr;
  for (const SoundSlot* slot : board->slots) {
    if (slot == nullptr || slot->listName[0] == '\0' || slot->soundHandle != -1) continue;
    if (std::strcmp(slot->listName, kNoSoundName) == 0) continue;
    if (first == nullptr) first = slot->listName;
    ++missing;
  }
  if (missing == 1) {
    PostBoardNotice(NoticeTopic::kListedSounds, 2 * kNoticeFewSeconds, "読み込めない音: %s", first);
  } else if (missing > 1) {
    PostBoardNotice(NoticeTopic::kListedSounds, 2 * kNoticeFewSeconds,
                    "読み込めない音: %s ほか %d 件", first, missing - 1);
  }
}

// True when se_list.txt is there but could not be read.
bool LoadSlotList(SoundBoard* board) {
  const ListedNames& list = ReadSlotListOnce();
  for (int i = 0; i < kSlotCount; ++i) {
    board->slots[i] = CreateSlot(i, SlotGridX(i), SlotGridY(i), list.names[i], SlotLookOf(board));
  }
  if (list.result == kReadMissing) CreateEmptyIfMissing(kSlotListFileName);
  if (list.result == kReadRefused) SayUnreadable(NoticeTopic::kListUnread, kSlotListFileName);
  SayUnloadedSounds(board);
  // A later board of the same run (tests make many) reads the list again.
  listedNames.read = false;
  return list.result == kReadRefused;
}

// After the slots are made. True when zarbelle.txt is there but could not
// be read (or is far too long to be the board's): it is kept as it is.
bool LoadShowFile(SoundBoard* board) {
  ShowText show;
  std::string text;
  int read = ReadText(kShowFileName, kMaxShowText, 1 << 30, &text);
  if (read == 0 && text.size() >= kMaxShowText) read = kReadRefused;
  if (read == 0) ParseShowText(text, &show);
  if (show.lines.empty()) {
    ParseShowText(
        "# Zarbelle: this board's own settings, beside config.txt and se_list.txt.\n"
        "# One \"key = value\" a line; the README lists the keys.\n",
        &show);
  }
  if (read == kReadRefused) SayUnreadable(NoticeTopic::kShowUnread, kShowFileName);
  ApplyShowText(show, board);
  KeepShowText(show);
  return read == kReadRefused;
}

}  // namespace

void PrefetchBoardSounds() {
  listedNames.read = false;
  // After a save cut short the list is read once that save is finished,
  // in LoadBoardFiles: this start may yet end before its window (no
  // display, another copy), and such a start touches no file.
  if (GetFileAttributesA(kSaveJournalName) != INVALID_FILE_ATTRIBUTES) return;
  const ListedNames& list = ReadSlotListOnce();
  if (list.result == 0) PrefetchListedSounds(list.names);
}

void LoadBoardFiles(SoundBoard* board) {
  ClearBoardNotices();
  if (!listedNames.read) FinishInterruptedSave();
  const bool settingsUnread = LoadSettings(board);
  const bool listUnread = LoadSlotList(board);
  const bool showUnread = LoadShowFile(board);
  NoteBoardFilesRead(board, settingsUnread, listUnread, showUnread);
}

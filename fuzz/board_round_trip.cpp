/*
 * Sends the input through the text functions alone, then through two whole board runs on real
 * files, and aborts at the first broken rule. The file names are relative, so the scratch folder
 * must be entered before any file is touched. The first run's save replaces the input on disk, and
 * the second run reads that save. Each run returns a BoardState copied from its board and files,
 * and the two are compared at the end.
 */
#include "board_round_trip.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/board_files.h"
#include "board/board.h"
#include "board/startup_directory.h"
#include "fake/fake_platform.h"
#include "persistence/board_text.h"
#include "slots/list_name.h"
#include "slots/slot.h"

namespace {

// The names in the sound folder that load; the seeds and the dictionary
// hold them, so that inputs reach loaded slots.
const char* const kLoadable[] = {"a.wav",        "b.mp3",     "c d.ogg",     "\xC3\xA4.opus",
                                 "no_sound.wav", "sub/e.wav", "ジングル.wav"};

// slot counts from 0 and is printed from 1; callers with no slot to name pass -1, printed as 0.
// abort skips the atexit handler, so the scratch folder and its files stay behind.
void Fail(const char* what, int slot) {
  std::fprintf(stderr, "board files: %s (slot %d)\n", what, slot + 1);
  std::abort();
}

// The result of remove is ignored, so missing files are fine and this can run before each input.
void RemoveBoardFiles() {
  for (const char* name : {"config.txt", "se_list.txt", "config.txt.new", "se_list.txt.new"}) {
    std::remove(name);
  }
}

void RemoveScratchFolder() {
  RemoveBoardFiles();
  // rmdir takes only an empty folder, so the files have to go first.
  rmdir(startupDirectory);
}

// A scratch board folder for the whole run, in memory where possible: the
// saves flush every file to disk.
void EnterScratchFolder() {
  static bool entered = false;
  if (entered) return;
  std::string pattern =
      std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/zarbelle-fuzz-XXXXXX";
  // mkdtemp replaces the X's inside pattern, which from then on holds the real path.
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0)
    Fail("no scratch folder", -1);
  // SaveBoardFiles makes startupDirectory current before it writes, so it must name the folder
  // just entered.
  std::snprintf(startupDirectory, sizeof startupDirectory, "%s", pattern.c_str());
  std::atexit(RemoveScratchFolder);
  entered = true;
}

std::string ReadAll(const char* name) {
  // Binary, so bytes compare as stored; a file that does not open reads as empty.
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct BoardState {
  float mainVolume;
  float page6Volume;
  int playMode;
  std::vector<std::string> paths;  // "" for an empty slot
  std::string savedSettings;
  std::string savedList;
};

void CheckRecords(const SoundBoard* board) {
  for (float level : {board->mainVolume, board->page6Volume}) {
    // Written as a negation so that NaN, which fails both comparisons, is caught as well.
    if (!(level >= 0.0f && level <= 100.0f)) Fail("a level outside 0..100", -1);
  }
  if (board->playMode != 0 && board->playMode != 1) Fail("a play mode other than 0 or 1", -1);
  for (int i = 0; i < kSlotCount; ++i) {
    const SoundSlot* slot = board->slots[i];
    if (slot == nullptr) Fail("a slot missing", i);
    // A handle of -1 and an empty path must come together; either one alone fails.
    if ((slot->soundHandle == -1) != (slot->filePath[0] == '\0'))
      Fail("handle and path disagree", i);
  }
}

// Starts a board on the files in the folder, checks it, saves, ends it.
BoardState RunBoard() {
  ResetFake();
  for (const char* name : kLoadable) fake.loadablePaths.insert(std::string("se/") + name);
  SoundBoard* board = CreateBoard();
  LoadBoardFiles(board);
  InitBoard(board);
  CheckRecords(board);
  BoardState state{board->mainVolume, board->page6Volume, board->playMode, {}, {}, {}};
  // Copied while the board still exists; CheckRecords has already ruled out null slots.
  for (const SoundSlot* slot : board->slots) state.paths.push_back(slot->filePath);
  SaveBoardFiles(board);
  DestroyBoard(board);
  state.savedSettings = ReadAll(kConfigFileName);
  state.savedList = ReadAll(kSlotListFileName);
  return state;
}

// Line i of the list (split at each line feed) gives slot i its sound:
// a slot holds a sound only when its line names that file (less the
// carriage returns at its end), and a line naming a file that loads fills
// its slot.
void CheckLinesNameTheirSlots(const std::string& list, const BoardState& state) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Lines past the last slot are ignored, and empty lines count: "a.wav\n\nb.mp3" gives "a.wav",
  // "" and "b.mp3", so the third slot is the one to hold b.mp3.
  while (start < list.size() && lines.size() < static_cast<std::size_t>(kSlotCount)) {
    std::size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    lines.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  for (int i = 0; i < kSlotCount; ++i) {
    std::string line = i < static_cast<int>(lines.size()) ? lines[i] : std::string();
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (i == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);  // byte-order mark
    const std::string& path = state.paths[i];
    // The line's own bytes, or its UTF-8 form where it is CP932.
    char named[2][kPathLength];
    // A line with a NUL byte names nothing. Passed as a C string it would end at that byte, and
    // "a.wav" followed by NUL and more would wrongly count as a.wav.
    const int count =
        line.find('\0') == std::string::npos ? SoundPathsOfListName(line.c_str(), named) : 0;
    bool fromLine = false;
    for (int k = 0; k < count; ++k) fromLine = fromLine || path == named[k];
    if (!path.empty() && !fromLine) Fail("a slot holds a sound its line does not name", i);
    // The reverse is asked only for names the fake can load; a line naming another file may leave
    // its slot empty.
    for (const char* name : kLoadable) {
      if (line == name && path.empty()) Fail("a line naming a sound left its slot empty", i);
    }
  }
}

void CheckSavedFiles(const BoardState& state) {
  float main = 0, page6 = 0;
  int mode = 0, used = 0;
  // %n stores how many characters were read and does not add to the count of 3. Levels of 50 and
  // mode 1 are saved as 10 + 10 + 2 = 22 characters, so used must be 22; anything after them, a
  // NUL byte included, fails.
  if (std::sscanf(state.savedSettings.c_str(), "%f\n%f\n%d\n%n", &main, &page6, &mode, &used) !=
          3 ||
      used != static_cast<int>(state.savedSettings.size())) {
    Fail("settings saved in another form", -1);
  }
  int lines = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = state.savedList.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const std::string line = state.savedList.substr(start, end - start);
    // NUL is looked for first, since IsListableName gets a C string and would see only the part
    // before it.
    if (line.find('\0') != std::string::npos || !IsListableName(line.c_str())) {
      Fail("a saved list line that names no file inside the sound folder", lines);
    }
    ++lines;
  }
  // start reaches the size only when the last byte is a line feed, so an unfinished last line
  // fails here too.
  if (lines != kSlotCount || start != state.savedList.size()) Fail("a list not of 120 lines", -1);
}

}  // namespace

// The text functions alone: what they read, written and read again, is
// what they read.
void CheckTextRoundTrip(const char* fileName, const std::string& text) {
  // Any name other than the settings file's is treated as the slot list.
  if (std::strcmp(fileName, kConfigFileName) == 0) {
    BoardSettings first = DefaultSettings();
    ParseSettings(text, &first);
    if (!(first.mainVolume >= 0.0f && first.mainVolume <= 100.0f) ||
        !(first.page6Volume >= 0.0f && first.page6Volume <= 100.0f) ||
        (first.playMode != 0 && first.playMode != 1)) {
      Fail("settings read outside their range", -1);
    }
    const std::string written = FormatSettings(first);
    BoardSettings second = DefaultSettings();
    ParseSettings(written, &second);
    // The text keeps six decimals: a level of 0.0000004 is written as 0.000000 and comes back as
    // 0, which is within the margin.
    if (std::fabs(second.mainVolume - first.mainVolume) > 1e-6f ||
        std::fabs(second.page6Volume - first.page6Volume) > 1e-6f ||
        second.playMode != first.playMode) {
      Fail("settings text read back differently", -1);
    }
    // Rounding happens only in the first writing, so the second must match it byte for byte.
    if (FormatSettings(second) != written) Fail("settings text written differently", -1);
    return;
  }
  // Static to keep two 31,200-byte tables off the stack. ParseSlotList sets each entry, so no name
  // is left from an earlier input.
  static char first[kListedSlots][kListNameLength];
  static char second[kListedSlots][kListNameLength];
  ParseSlotList(text, first);
  const char* names[kListedSlots];
  for (int i = 0; i < kListedSlots; ++i) names[i] = first[i];
  ParseSlotList(FormatSlotList(names), second);
  for (int i = 0; i < kListedSlots; ++i) {
    // FormatSlotList puts kNoSoundName in place of an empty name or one with a line break, so that
    // is what must come back for those.
    const bool writable = first[i][0] != '\0' && std::strpbrk(first[i], "\r\n") == nullptr;
    const char* expected = writable ? first[i] : kNoSoundName;
    if (std::strcmp(second[i], expected) != 0) Fail("a list name read back differently", i);
  }
}

void CheckBoardFileRoundTrip(const char* fileName, const std::uint8_t* data, std::size_t size) {
  CheckTextRoundTrip(fileName, std::string(reinterpret_cast<const char*>(data), size));
  EnterScratchFolder();
  // Clears what an earlier input left, so the board file not under test is absent and the first
  // run starts without it.
  RemoveBoardFiles();
  {
    // The inner block closes the stream, which flushes it, before the board opens the file.
    std::ofstream out(fileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const BoardState first = RunBoard();
  // Checked against the input bytes in memory, because the run has already saved over the file.
  if (std::strcmp(fileName, kSlotListFileName) == 0) {
    CheckLinesNameTheirSlots(std::string(reinterpret_cast<const char*>(data), size), first);
  }
  CheckSavedFiles(first);

  // The saved files, read by the next start, give the same board.
  const BoardState second = RunBoard();
  if (second.playMode != first.playMode) Fail("the play mode changed", -1);
  if (std::fabs(second.mainVolume - first.mainVolume) > 1e-6f ||
      std::fabs(second.page6Volume - first.page6Volume) > 1e-6f) {
    Fail("a level changed", -1);
  }
  // Two levels within the margin can still lie on either side of a platform step, so the steps are
  // compared exactly.
  if (PlatformLevel(second.mainVolume) != PlatformLevel(first.mainVolume) ||
      PlatformLevel(second.page6Volume) != PlatformLevel(first.page6Volume)) {
    Fail("a level came back one step off", -1);
  }
  for (int i = 0; i < kSlotCount; ++i) {
    if (second.paths[i] != first.paths[i]) Fail("a slot's sound changed", i);
  }
  if (second.savedSettings != first.savedSettings) Fail("the settings saved differently", -1);
  if (second.savedList != first.savedList) Fail("the list saved differently", -1);
  RemoveBoardFiles();
}

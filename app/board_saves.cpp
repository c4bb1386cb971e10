#include "app/board_saves.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/board_files.h"
#include "app/save_journal.h"
#include "app/show_file.h"
#include "board/board.h"
#include "board/startup_directory.h"
#include "persistence/board_text.h"
#include "platform/platform.h"
#include "slots/board_notice.h"

namespace {

// A change is saved once the board has been still for kQuietMs, and at
// the latest kLongestWaitMs after it, so a strip moved without pause is
// saved every second or so. A failed save is tried again after kRetryMs.
constexpr long long kQuietMs = 400;
constexpr long long kLongestWaitMs = 1200;
constexpr long long kRetryMs = 2000;
// The board's texts are made and compared at most this often, not on every
// frame: making them formats the whole board, which is most of what an
// unchanged frame would cost. A save comes at most this much later; the
// end of the board and a lost display make the texts afresh.
constexpr long long kLookEveryMs = 100;
constexpr int kExitWaitMs = 30000;

enum BoardFile { kSettingsFile, kListFile, kShowFile, kBoardFileCount };
constexpr const char* kFileNames[kBoardFileCount] = {kConfigFileName, kSlotListFileName,
                                                     kShowFileName};
constexpr NoticeTopic kUnreadTopics[kBoardFileCount] = {
    NoticeTopic::kSettingsUnread, NoticeTopic::kListUnread, NoticeTopic::kShowUnread};
static_assert(kBoardFileCount <= kMaxSavedFiles, "one save holds every board file");

struct Saves {
  std::string saved[kBoardFileCount];  // what each file holds, as far as the board knows
  bool unread[kBoardFileCount];        // there at start but unreadable: kept until changed
  std::string seen[kBoardFileCount];   // the texts of the last frame
  long long changedAt;                 // the last frame they changed
  long long lookedAt;                  // when the texts were last made
  bool looked;                         // since the files were read
  long long dirtySince;                // -1 while they match saved
  long long retryAt;
  bool failing;
  // The save handed to the background, and what it found.
  SavedFile job[kBoardFileCount];
  int jobFiles[kBoardFileCount];  // which BoardFile each entry is
  int jobCount;
  bool jobOut;
  SaveResult jobResult;
  std::string folder;  // the board folder, in full
};

Saves saves;

void TextsOf(const SoundBoard* board, std::string (&texts)[kBoardFileCount]) {
  const BoardSettings settings = {board->mainVolume, board->page6Volume, board->playMode};
  texts[kSettingsFile] = FormatSettings(settings);
  // Each slot's list name, also while its sound did not load (a missing
  // sound folder or a briefly unreadable file must not wipe the list).
  const char* names[kSlotCount];
  for (int i = 0; i < kSlotCount; ++i) {
    names[i] = board->slots[i] != nullptr ? board->slots[i]->listName : nullptr;
  }
  texts[kListFile] = FormatSlotList(names);
  texts[kShowFile] = ShowFileTextOf(board);
}

// Fills the job with the files to write: those that changed, or with
// every file, all but the unread ones the user has not changed.
void PrepareJob(const std::string (&texts)[kBoardFileCount], bool everyFile) {
  saves.jobCount = 0;
  for (int f = 0; f < kBoardFileCount; ++f) {
    const bool changed = texts[f] != saves.saved[f];
    if (!changed && !(everyFile && !saves.unread[f])) continue;
    SavedFile& file = saves.job[saves.jobCount];
    file.name = kFileNames[f];
    file.text = texts[f];
    file.moveAsideFirst = saves.unread[f];
    saves.jobFiles[saves.jobCount++] = f;
  }
}

void RunJob(void*) {
  saves.jobResult = WriteBoardSave(saves.folder, saves.job, saves.jobCount);
}

const char* ReasonOf(int error) {
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return "空き容量がありません";
    case EACCES:
    case EPERM:
    case EROFS:
      return "書き込みが許されていません";
    case EISDIR:
    case ENOTDIR:
    case EEXIST:
    case ENOTEMPTY:
      return "同じ名前のものが邪魔しています";
    default:
      return "書き込めません";
  }
}

const char* EnglishReasonOf(int error) {
  return error != 0 ? std::strerror(error) : "write failed";
}

// What the job found: the files it wrote are now what the board knows
// them to hold; a failure is shown until a later save succeeds.
void TakeResult(long long now) {
  saves.jobOut = false;
  if (saves.jobResult.written) {
    for (int i = 0; i < saves.jobCount; ++i) {
      const int f = saves.jobFiles[i];
      saves.saved[f] = saves.job[i].text;
      if (saves.unread[f]) {
        saves.unread[f] = false;
        ClearBoardNotice(kUnreadTopics[f]);
      }
    }
    if (saves.failing) ClearBoardNotice(NoticeTopic::kSave);
    saves.failing = false;
    return;
  }
  saves.failing = true;
  saves.retryAt = now + kRetryMs;
  // A file moved aside before the failure is no longer there to keep.
  for (int i = 0; i < saves.jobCount; ++i) {
    if (!saves.job[i].moveAsideFirst) saves.unread[saves.jobFiles[i]] = false;
  }
  PostBoardNotice(NoticeTopic::kSave, kNoticeUntilCleared,
                  "保存できません（%s: %s）。変更は覚えていて、保存し直します。",
                  saves.jobResult.failedName != nullptr ? saves.jobResult.failedName : "",
                  ReasonOf(saves.jobResult.failedError));
}

}  // namespace

void NoteBoardFilesRead(const SoundBoard* board, bool settingsUnread, bool listUnread,
                        bool showUnread) {
  if (saves.jobOut) WaitForBackground(kExitWaitMs);
  saves = Saves{};
  TextsOf(board, saves.saved);
  TextsOf(board, saves.seen);
  saves.unread[kSettingsFile] = settingsUnread;
  saves.unread[kListFile] = listUnread;
  saves.unread[kShowFile] = showUnread;
  saves.dirtySince = -1;
}

void RunBoardSaves(SoundBoard* board) {
  const long long now = GetNowMilliseconds();
  if (saves.jobOut && BackgroundBusy() == 0) TakeResult(now);
  // A clock that went back (it never should) looks at once.
  if (saves.looked && now >= saves.lookedAt && now - saves.lookedAt < kLookEveryMs) return;
  saves.looked = true;
  saves.lookedAt = now;
  std::string texts[kBoardFileCount];
  TextsOf(board, texts);
  bool dirty = false;
  for (int f = 0; f < kBoardFileCount; ++f) {
    if (texts[f] != saves.seen[f]) {
      saves.seen[f] = texts[f];
      saves.changedAt = now;
    }
    dirty = dirty || texts[f] != saves.saved[f];
  }
  if (!dirty) {
    saves.dirtySince = -1;
    return;
  }
  if (saves.dirtySince < 0) saves.dirtySince = now;
  const bool due = now - saves.changedAt >= kQuietMs || now - saves.dirtySince >= kLongestWaitMs;
  if (!due || saves.jobOut || (saves.failing && now < saves.retryAt)) return;
  PrepareJob(texts, false);
  saves.folder = startupDirectory[0] != '\0' ? startupDirectory : ".";
  saves.jobOut = true;
  if (RunInBackground(RunJob, nullptr) != 0) {
    // No thread to save on: the next frames try again.
    saves.jobOut = false;
    saves.retryAt = now + kRetryMs;
    saves.failing = true;
  }
}

bool SaveBoardFiles(SoundBoard* board) {
  if (saves.jobOut) {
    WaitForBackground(kExitWaitMs);
    if (BackgroundBusy() == 0) TakeResult(GetNowMilliseconds());
  }
  if (saves.jobOut) return false;
  SetCurrentDirectoryA(startupDirectory);
  std::string texts[kBoardFileCount];
  TextsOf(board, texts);
  PrepareJob(texts, true);
  saves.folder = startupDirectory[0] != '\0' ? startupDirectory : ".";
  RunJob(nullptr);
  TakeResult(GetNowMilliseconds());
  return saves.jobResult.written;
}

bool FinishBoardSaves(SoundBoard* board) {
  if (SaveBoardFiles(board)) return true;
  std::fprintf(stderr,
               "zarbelle: the board could not be saved (%s: %s); its files keep their last "
               "saved state\n",
               saves.jobResult.failedName != nullptr ? saves.jobResult.failedName : "?",
               EnglishReasonOf(saves.jobResult.failedError));
  return false;
}

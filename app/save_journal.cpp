/*
 * Saves several board files as one unit by writing a journal with all their new texts before
 * touching the first of them. WriteBoardSave moves unreadable files aside, writes the journal,
 * then the files, and removes the journal once all are written. At the next start
 * FinishInterruptedSave reads a journal left behind, compares each file's present state with the
 * recorded one, and writes what is still due. It uses bare names, so the board folder must be the
 * current directory by then, while WriteBoardSave takes the folder as an argument.
 */
#include "app/save_journal.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace {

constexpr const char* kMagic = "zarbelle save journal 1\n";
constexpr size_t kMaxJournal = 64u << 20;

// Journals on disk carry these values, so after a change to either constant ParseJournal would
// turn down a journal written before it. The cast keeps bytes above 127 from being sign-extended.
uint64_t Hash(const char* data, size_t size, uint64_t hash = 1469598103934665603ull) {
  for (size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

struct ReadTarget {
  std::string* text;
  size_t limit;
  bool tooLong;
};

// Returning 0 ends the reading. The part that would pass the limit is not appended, so tooLong
// marks a text that is incomplete.
int Take(const char* part, unsigned size, void* context) {
  ReadTarget* target = static_cast<ReadTarget*>(context);
  if (target->text->size() + size > target->limit) {
    target->tooLong = true;
    return 0;
  }
  target->text->append(part, size);
  return 1;
}

// What a file holds now, as the journal writes it: "missing", "unreadable"
// or the hash of its bytes.
std::string StateOf(const char* name) {
  std::string text;
  ReadTarget target = {&text, kMaxJournal, false};
  const int read = ReadFileByParts(name, Take, &target);
  if (read == kReadMissing) return "missing";
  if (read != 0 || target.tooLong) return "unreadable";
  char hex[32];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, Hash(text.data(), text.size()));
  return hex;
}

// Has to format exactly as StateOf does, because FinishInterruptedSave compares the two results as
// strings.
std::string StateOfText(const std::string& text) {
  char hex[32];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, Hash(text.data(), text.size()));
  return hex;
}

// Has to run before any board file is written, since it records each file's state as it is now.
// The byte count before each text lets the text hold any line ends, and the last line hashes
// everything above it.
std::string JournalText(const std::string& folder, const SavedFile* files, int count) {
  std::string journal = kMagic;
  journal += std::to_string(count) + "\n";
  for (int i = 0; i < count; ++i) {
    journal += files[i].name;
    journal += "\n" + StateOf((folder + "/" + files[i].name).c_str()) + "\n" +
               std::to_string(files[i].text.size()) + "\n";
    journal += files[i].text;
    journal += "\n";
  }
  char check[48];
  std::snprintf(check, sizeof check, "check %016" PRIx64 "\n",
                Hash(journal.data(), journal.size()));
  return journal + check;
}

struct JournalFile {
  std::string name;
  std::string before;
  std::string text;
};

// The next line of text from at (without its '\n'); false at the end.
bool NextLine(const std::string& text, size_t* at, std::string* line) {
  const size_t end = text.find('\n', *at);
  if (end == std::string::npos) return false;
  *line = text.substr(*at, end - *at);
  *at = end + 1;
  return true;
}

bool ParseJournal(const std::string& journal, JournalFile* files, int* count) {
  // Searched from the end, because a saved text may itself contain "check "; the last one begins
  // the closing line.
  const size_t checkAt = journal.rfind("check ");
  if (journal.compare(0, std::strlen(kMagic), kMagic) != 0 || checkAt == std::string::npos) {
    return false;
  }
  char expected[48];
  std::snprintf(expected, sizeof expected, "check %016" PRIx64 "\n", Hash(journal.data(), checkAt));
  if (journal.compare(checkAt, std::string::npos, expected) != 0) return false;
  size_t at = std::strlen(kMagic);
  std::string line;
  if (!NextLine(journal, &at, &line)) return false;
  *count = std::atoi(line.c_str());
  if (*count < 1 || *count > kMaxSavedFiles) return false;
  for (int i = 0; i < *count; ++i) {
    JournalFile& file = files[i];
    std::string size;
    if (!NextLine(journal, &at, &file.name) || !NextLine(journal, &at, &file.before) ||
        !NextLine(journal, &at, &size)) {
      return false;
    }
    const size_t length = std::strtoull(size.c_str(), nullptr, 10);
    // Only plain names in the board folder.
    if (file.name.empty() || file.name.find('/') != std::string::npos ||
        file.name.find('\\') != std::string::npos || file.name[0] == '.' || length > checkAt - at ||
        journal[at + length] != '\n') {
      return false;
    }
    file.text = journal.substr(at, length);
    at += length + 1;
  }
  // The entries must end exactly where the check line begins; bytes left between them make the
  // journal invalid.
  return at == checkAt;
}

bool SaveWithRetry(const char* name, const std::string& text) {
  const unsigned size = static_cast<unsigned>(text.size());
  if (SaveFileWhole(name, text.data(), size) == 0) return true;
  return SaveFileWhole(name, text.data(), size) == 0;
}

}  // namespace

std::string AsideNameOf(const std::string& path) {
  std::string aside = path + ".unread";
  for (int n = 2; GetFileAttributesA(aside.c_str()) != INVALID_FILE_ATTRIBUTES && n < 1000; ++n) {
    aside = path + ".unread." + std::to_string(n);
  }
  return aside;
}

SaveResult WriteBoardSave(const std::string& folder, SavedFile* files, int count) {
  SaveResult result = {true, 0, nullptr};
  if (count <= 0) return result;
  for (int i = 0; i < count; ++i) {
    if (!files[i].moveAsideFirst) continue;
    // Kept as it was, under a name of its own, for whoever can read it.
    const std::string path = folder + "/" + files[i].name;
    errno = 0;
    // A file that has vanished meanwhile leaves nothing to keep, so ENOENT lets the save go on.
    if (std::rename(path.c_str(), AsideNameOf(path).c_str()) != 0 && errno != ENOENT) {
      return {false, errno, files[i].name};
    }
    // Tells the caller that the file has been moved, even if a later step fails: TakeResult then
    // stops treating it as unread.
    files[i].moveAsideFirst = false;
  }
  const std::string journalPath = folder + "/" + kSaveJournalName;
  const std::string journal = JournalText(folder, files, count);
  errno = 0;
  if (!SaveWithRetry(journalPath.c_str(), journal)) return {false, errno, kSaveJournalName};
  for (int i = 0; i < count; ++i) {
    errno = 0;
    // The save stands left of result.written so that the remaining files are still written after
    // one fails; only the first failure is reported.
    if (!SaveWithRetry((folder + "/" + files[i].name).c_str(), files[i].text) && result.written) {
      result = {false, errno, files[i].name};
    }
  }
  // Left in place after a failure: the next start finishes the save.
  if (result.written) std::remove(journalPath.c_str());
  return result;
}

bool FinishInterruptedSave() {
  std::string journal;
  ReadTarget target = {&journal, kMaxJournal, false};
  const int read = ReadFileByParts(kSaveJournalName, Take, &target);
  if (read == kReadMissing) return false;
  // One that cannot be read is left to whoever can.
  if (read != 0 || target.tooLong) return false;
  JournalFile files[kMaxSavedFiles];
  int count = 0;
  if (!ParseJournal(journal, files, &count)) {
    std::remove(kSaveJournalName);
    return false;
  }
  bool due[kMaxSavedFiles] = {};
  for (int i = 0; i < count; ++i) {
    const std::string now = StateOf(files[i].name.c_str());
    // A file that cannot be read now is never written over.
    if (now == "unreadable") return false;
    // Already holds the new text. If a save of three files stopped after the first, that one is
    // passed over here and the other two, still in their recorded state, become due.
    if (now == StateOfText(files[i].text)) continue;
    // All files are checked before any is written, so one changed file drops the whole journal
    // without a partial save.
    if (now != files[i].before) {
      // Written since by someone else: that save stands.
      std::remove(kSaveJournalName);
      return false;
    }
    due[i] = true;
  }
  bool finished = true;
  for (int i = 0; i < count; ++i) {
    if (due[i] && !SaveWithRetry(files[i].name.c_str(), files[i].text)) finished = false;
  }
  // If a write fails the journal stays, and the next call can try again with the files still due.
  if (finished) std::remove(kSaveJournalName);
  return finished;
}

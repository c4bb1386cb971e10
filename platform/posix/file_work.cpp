// Work threads and file comparisons over POSIX.
#include "platform/file_work.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/posix/open_regular.h"

namespace {

constexpr int kMaxWorks = 256;

// An entry's index is its handle. StartWork marks it used once its thread exists, and WorkFinished
// frees it after joining that thread.
struct Work {
  bool used = false;
  bool forgotten = false;  // nobody asks: free once finished
  pthread_t thread{};
  WorkFunction function = nullptr;
  void* data = nullptr;
  std::atomic<bool> finished{false};
};

// Handed out and taken back by the caller's thread only; a work thread
// touches only its own entry's finished flag.
Work works[kMaxWorks];

void* RunWork(void* entry) {
  Work* work = static_cast<Work*>(entry);
  work->function(work->data);
  // Released last, so a caller that sees the flag through the acquire load in WorkFinished also
  // sees everything the function wrote.
  work->finished.store(true, std::memory_order_release);
  return nullptr;
}

// Null for a handle out of range or already freed. Freed numbers are handed out again, so a handle
// must be dropped once WorkFinished has returned 1.
Work* WorkOf(int handle) {
  if (handle < 0 || handle >= kMaxWorks || !works[handle].used) return nullptr;
  return &works[handle];
}

bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// Reads up to bytes, as many as the file has: the count, or -1.
ssize_t ReadFull(int fd, char* to, std::size_t bytes) {
  std::size_t filled = 0;
  while (filled < bytes) {
    const ssize_t got = read(fd, to + filled, bytes - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(filled);
}

}  // namespace

int StartWork(WorkFunction function, void* data) {
  if (function == nullptr) return -1;
  for (int handle = 0; handle < kMaxWorks; ++handle) {
    Work& work = works[handle];
    // Forgotten entries are reclaimed only here, as the search passes them; one still running
    // stays used and is skipped below.
    if (work.used && work.forgotten) WorkFinished(handle);
    if (work.used) continue;
    work.forgotten = false;
    work.function = function;
    work.data = data;
    work.finished.store(false, std::memory_order_relaxed);
    if (pthread_create(&work.thread, nullptr, RunWork, &work) != 0) return -1;
    // Set only after the thread was made, so a failed start leaves the entry free.
    work.used = true;
    return handle;
  }
  return -1;
}

// Gives 0 while running and 1 once, on the call that joins the thread and frees the entry; after
// that the handle gives -1.
int WorkFinished(int handle) {
  Work* work = WorkOf(handle);
  if (work == nullptr) return -1;
  if (!work->finished.load(std::memory_order_acquire)) return 0;
  // The function has already returned, so the join hardly waits; it lets the system release the
  // thread.
  pthread_join(work->thread, nullptr);
  work->used = false;
  return 1;
}

int WaitWork(int handle, int milliseconds) {
  constexpr long kStepNanoseconds = 5 * 1000 * 1000;
  for (long waited = 0;; waited += kStepNanoseconds / 1000000) {
    const int state = WorkFinished(handle);
    // The state is asked before the time, so 0 milliseconds is a single check and an unknown
    // handle returns -1 at once. With 12, checks come at 0, 5, 10 and 15, and the last returns 0
    // if the work still runs.
    if (state != 0 || waited >= milliseconds) return state;
    const timespec step = {0, kStepNanoseconds};
    nanosleep(&step, nullptr);
  }
}

FileCompare CompareFileContent(const char* a, const char* b, const std::atomic<bool>* cancel) {
  bool regularA = true;
  bool regularB = true;
  const int first = OpenRegularFile(a, &regularA);
  const int second = OpenRegularFile(b, &regularB);
  FileCompare result = FileCompare::kUnreadable;
  if (!regularA || !regularB) result = FileCompare::kNotRegular;
  struct stat infoA;
  struct stat infoB;
  if (first >= 0 && second >= 0 && fstat(first, &infoA) == 0 && fstat(second, &infoB) == 0) {
    // Different sizes settle the answer without reading; kSame is only provisional until the loop
    // reaches both ends.
    result = infoA.st_size == infoB.st_size ? FileCompare::kSame : FileCompare::kDifferent;
    constexpr std::size_t kBlock = 1 << 16;
    std::unique_ptr<char[]> blockA(new char[kBlock]);
    std::unique_ptr<char[]> blockB(new char[kBlock]);
    while (result == FileCompare::kSame) {
      if (Cancelled(cancel)) {
        result = FileCompare::kCancelled;
        break;
      }
      // ReadFull fills each block unless the file ends, so short reads cannot shift the two files
      // against each other and unequal counts mean that one ended sooner.
      const ssize_t gotA = ReadFull(first, blockA.get(), kBlock);
      const ssize_t gotB = ReadFull(second, blockB.get(), kBlock);
      if (gotA < 0 || gotB < 0) {
        result = FileCompare::kUnreadable;
      } else if (gotA != gotB ||
                 std::memcmp(blockA.get(), blockB.get(), static_cast<std::size_t>(gotA)) != 0) {
        result = FileCompare::kDifferent;
      } else if (gotA == 0) {
        // Both files ended together with no difference found, so kSame stands.
        break;
      }
    }
  }
  // Either file may be open although the other failed.
  if (first >= 0) close(first);
  if (second >= 0) close(second);
  return result;
}

// The thread is not stopped: it runs to its end, so its data must stay valid until then.
void ForgetWork(int handle) {
  Work* work = WorkOf(handle);
  if (work != nullptr) work->forgotten = true;
}

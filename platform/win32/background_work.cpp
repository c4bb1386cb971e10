// Work handed off the frame loop: each job on a thread of its own, one at
// a time.
#include <atomic>

#include "platform/platform.h"

namespace {

struct Job {
  void (*run)(void*);
  void* data;
};

Job job;
std::atomic<bool> busy{false};

DWORD WINAPI RunJob(void*) {
  job.run(job.data);
  busy.store(false, std::memory_order_release);
  return 0;
}

}  // namespace

int RunInBackground(void (*run)(void* data), void* data) {
  bool idle = false;
  if (run == nullptr || !busy.compare_exchange_strong(idle, true)) return -1;
  job = {run, data};
  HANDLE thread = CreateThread(nullptr, 0, RunJob, nullptr, 0, nullptr);
  if (thread == nullptr) {
    busy.store(false);
    return -1;
  }
  CloseHandle(thread);
  return 0;
}

int BackgroundBusy() {
  return busy.load(std::memory_order_acquire) ? 1 : 0;
}

int WaitForBackground(int milliseconds) {
  for (int waited = 0; BackgroundBusy() == 1; waited += 5) {
    if (waited >= milliseconds) return -1;
    Sleep(5);
  }
  return 0;
}

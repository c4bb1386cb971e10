// Work handed off the frame loop: each job on a thread of its own, one at
// a time.
#include <pthread.h>
#include <time.h>

#include <atomic>

#include "platform/platform.h"

namespace {

struct Job {
  void (*run)(void*);
  void* data;
};

// One slot serves every job: only the caller that turned busy from false to true may write it, and
// RunJob reads it until busy is cleared.
Job job;
std::atomic<bool> busy{false};

void* RunJob(void*) {
  job.run(job.data);
  // Pairs with the acquire load in BackgroundBusy, so whoever sees 0 there also sees what the job
  // wrote.
  busy.store(false, std::memory_order_release);
  return nullptr;
}

}  // namespace

int RunInBackground(void (*run)(void* data), void* data) {
  bool idle = false;
  if (run == nullptr || !busy.compare_exchange_strong(idle, true)) return -1;
  job = {run, data};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int made = pthread_create(&thread, &attributes, RunJob, nullptr);
  pthread_attr_destroy(&attributes);
  if (made != 0) {
    // No thread exists to clear the claim, so it is given back here.
    busy.store(false);
    return -1;
  }
  return 0;
}

int BackgroundBusy() {
  return busy.load(std::memory_order_acquire) ? 1 : 0;
}

int WaitForBackground(int milliseconds) {
  const timespec pause = {0, 5 * 1000 * 1000};
  for (int waited = 0; BackgroundBusy() == 1; waited += 5) {
    // Counts nominal pauses: 12 ms gives three of them, then -1 at 15.
    if (waited >= milliseconds) return -1;
    nanosleep(&pause, nullptr);
  }
  return 0;
}

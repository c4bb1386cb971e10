/*
 * Workers claim waiting jobs in order under the lock, load them outside it, then store the result
 * and wake whoever waits for it. The taking thread claims jobs through the same states, so a file
 * is loaded by one side or the other. The job list is filled before the workers start and cleared
 * after they are joined; in between only the jobs' contents and the two positions change.
 */
#include "platform/sound/sound_prefetch.h"

#include <algorithm>
#include <climits>

#include "platform/platform.h"

namespace {

constexpr unsigned kMaxWorkers = 4;

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  return GetCurrentDirectoryA(sizeof buffer, buffer) > 0 ? std::string(buffer) : std::string();
}

// Decodes without the lock, so other threads go on meanwhile; only storing the result takes it.
// The caller must have claimed the job and must not hold the lock.
void Load(Prefetcher* prefetcher, PrefetchJob* job) {
  LoadedSound sound;
  const bool loaded = LoadSoundFile(job->full_path.c_str(), prefetcher->device_rate, &sound);
  std::lock_guard<std::mutex> hold(prefetcher->lock);
  job->sound = sound;
  job->loaded = loaded;
  if (job->state == PrefetchJob::kLoading) job->state = PrefetchJob::kDone;
}

void Work(Prefetcher* prefetcher) {
  for (;;) {
    PrefetchJob* job = nullptr;
    {
      std::lock_guard<std::mutex> hold(prefetcher->lock);
      auto& jobs = prefetcher->jobs;
      // Passes over jobs that TakePrefetched claimed for itself before a worker came to them.
      while (prefetcher->next < jobs.size() &&
             jobs[prefetcher->next]->state != PrefetchJob::kWaiting) {
        ++prefetcher->next;
      }
      if (prefetcher->next < jobs.size()) {
        job = jobs[prefetcher->next++].get();
        job->state = PrefetchJob::kLoading;
      }
    }
    if (job == nullptr) break;
    Load(prefetcher, job);
    prefetcher->finished.notify_all();
  }
}

// Searches from the hint and wraps round once: with three jobs and hint 2 it looks at 2, 0, 1.
// Taken jobs are skipped, so a path listed twice can be taken twice. The caller holds the lock.
PrefetchJob* FindJob(Prefetcher* prefetcher, const char* path) {
  auto& jobs = prefetcher->jobs;
  for (std::size_t n = 0; n < jobs.size(); ++n) {
    std::size_t i = (prefetcher->hint + n) % jobs.size();
    PrefetchJob* job = jobs[i].get();
    if (job->state != PrefetchJob::kTaken && job->path == path) {
      prefetcher->hint = i + 1;
      return job;
    }
  }
  return nullptr;
}

// The pending request is for these paths (the empty ones left out), from
// this directory, and none of them has been taken yet.
bool SameRequest(const Prefetcher& prefetcher, const char* const* paths, int count) {
  if (prefetcher.jobs.empty() || prefetcher.directory != CurrentDirectory()) return false;
  std::size_t job = 0;
  for (int i = 0; i < count; ++i) {
    if (paths[i] == nullptr || paths[i][0] == '\0') continue;
    if (job >= prefetcher.jobs.size() || prefetcher.jobs[job]->path != paths[i] ||
        prefetcher.jobs[job]->state == PrefetchJob::kTaken) {
      return false;
    }
    ++job;
  }
  // Jobs left over make it another request: paths a, b against jobs a, b, c stop at 2, not 3.
  return job == prefetcher.jobs.size();
}

}  // namespace

void StartPrefetch(Prefetcher* prefetcher, const char* const* paths, int count, int device_rate) {
  {
    // Held for the comparison only: DropPrefetch locks the same mutex, which cannot be locked
    // twice by one thread.
    std::lock_guard<std::mutex> hold(prefetcher->lock);
    if (SameRequest(*prefetcher, paths, count)) return;
  }
  DropPrefetch(prefetcher);
  prefetcher->directory = CurrentDirectory();
  prefetcher->device_rate = device_rate;
  for (int i = 0; i < count; ++i) {
    if (paths[i] == nullptr || paths[i][0] == '\0') continue;
    auto job = std::make_unique<PrefetchJob>();
    job->path = paths[i];
    // Made absolute now, so a later change of directory does not send a worker to another file.
    job->full_path = paths[i][0] == '/' ? job->path : prefetcher->directory + "/" + job->path;
    prefetcher->jobs.push_back(std::move(job));
  }
  if (prefetcher->jobs.empty() || prefetcher->directory.empty()) {
    prefetcher->jobs.clear();
    return;
  }
  // hardware_concurrency may give 0, which becomes one worker. With 8 cores and 3 jobs the limits
  // give 4, then 3.
  unsigned workers = std::max(1u, std::min(kMaxWorkers, std::thread::hardware_concurrency()));
  workers = std::min<unsigned>(workers, static_cast<unsigned>(prefetcher->jobs.size()));
  for (unsigned i = 0; i < workers; ++i) prefetcher->workers.emplace_back(Work, prefetcher);
}

bool TakePrefetched(Prefetcher* prefetcher, const char* path, bool* loaded, LoadedSound* sound) {
  // In another directory the same relative path may mean another file.
  if (prefetcher->jobs.empty() || CurrentDirectory() != prefetcher->directory) return false;
  std::unique_lock<std::mutex> hold(prefetcher->lock);
  PrefetchJob* job = FindJob(prefetcher, path);
  if (job == nullptr) return false;
  if (job->state == PrefetchJob::kWaiting) {
    // No worker has begun it: quicker to load it here than to wait.
    job->state = PrefetchJob::kLoading;
    // Load takes the lock itself. The job is already marked as loading, so no worker picks it up
    // meanwhile.
    hold.unlock();
    Load(prefetcher, job);
    hold.lock();
    job->state = PrefetchJob::kDone;
  }
  prefetcher->finished.wait(hold, [job] { return job->state == PrefetchJob::kDone; });
  job->state = PrefetchJob::kTaken;
  *loaded = job->loaded;
  *sound = job->sound;
  // The result is the caller's now: DropPrefetch frees nothing for a taken job.
  job->sound = LoadedSound{};
  return true;
}

// Stays true after the last job is taken, until DropPrefetch empties the list.
bool PrefetchPending(const Prefetcher& prefetcher) {
  return !prefetcher.jobs.empty();
}

void DropPrefetch(Prefetcher* prefetcher) {
  {
    std::lock_guard<std::mutex> hold(prefetcher->lock);
    // Leaves the workers nothing more to claim: each finishes the file in hand and ends. They are
    // joined without the lock, since Load needs it to store that last result.
    prefetcher->next = prefetcher->jobs.size();
  }
  for (std::thread& worker : prefetcher->workers) worker.join();
  prefetcher->workers.clear();
  for (auto& job : prefetcher->jobs) {
    if (job->state != PrefetchJob::kTaken) FreeLoadedSound(&job->sound);
  }
  prefetcher->jobs.clear();
  prefetcher->next = 0;
  prefetcher->hint = 0;
}

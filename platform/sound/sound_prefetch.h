// Loading the board's sound files in parallel before the board asks for
// them one by one: a few worker threads run LoadSoundFile on the paths in
// order, and LoadSound takes each result (decoding the file itself when no
// worker has begun it yet, waiting when one has). The outcome is the one
// loading them one after another would give.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/sound_decode.h"

struct PrefetchJob {
  enum State { kWaiting, kLoading, kDone, kTaken };
  std::string path;       // as asked for
  std::string full_path;  // from the directory current at the request
  State state = kWaiting;
  bool loaded = false;
  LoadedSound sound;
};

struct Prefetcher {
  std::mutex lock;  // the jobs' states and results, next
  std::condition_variable finished;
  std::vector<std::unique_ptr<PrefetchJob>> jobs;
  std::size_t next = 0;  // the first job no worker has looked at
  std::size_t hint = 0;  // where the board's next request likely is
  std::vector<std::thread> workers;
  std::string directory;
  int device_rate = 0;
};

// Drops what an earlier request left, unless this one asks for the same
// paths from the same directory while that one is pending: then it does
// nothing.
void StartPrefetch(Prefetcher* prefetcher, const char* const* paths, int count, int device_rate);
// True when path (from the current directory) was asked for and not yet
// taken: *loaded and *sound are then what LoadSoundFile gave.
bool TakePrefetched(Prefetcher* prefetcher, const char* path, bool* loaded, LoadedSound* sound);
bool PrefetchPending(const Prefetcher& prefetcher);
// Ends the workers and frees every result nobody took.
void DropPrefetch(Prefetcher* prefetcher);

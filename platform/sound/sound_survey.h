// The survey thread: work on sound files that the board wants done once and
// may wait for (the exact length of a sound whose file only estimates it,
// a file's loudness). It starts working once the board's first frame has
// been shown, so it never delays the start, and runs its jobs one after
// another, at the pace of an ordinary thread.
#pragma once

#include <atomic>
#include <functional>

// A job; it looks at quit between its pieces of work and returns soon once
// it is set.
using SurveyJob = std::function<void(const std::atomic<bool>& quit)>;

// Main thread. Queues the job; the thread is started when needed.
void QueueSurveyJob(SurveyJob job);
// Main thread. From now on the thread takes the queued jobs.
void BeginSurvey();
// Main thread. Drops the jobs not begun, stops the one running and ends the
// thread; the next QueueSurveyJob waits for BeginSurvey again.
void EndSurvey();

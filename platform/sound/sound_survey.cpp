/*
 * Runs queued jobs one at a time on a single thread that is started when first needed.
 * QueueSurveyJob only stores work; RunSurvey sleeps until BeginSurvey has set begun and a job
 * waits, then runs it outside the lock, so queueing never waits for a running job. EndSurvey sets
 * quit, which both the sleeping thread and the running job can read.
 */
#include "platform/sound/sound_survey.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/common/timing_trace.h"

namespace {

struct Survey {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<SurveyJob> jobs;
  bool begun = false;
  std::atomic<bool> quit{false};
  std::thread thread;  // main thread
};

// Never destroyed, so a thread still running at exit keeps a valid mutex and no joinable
// std::thread is destructed.
Survey& TheSurvey() {
  static Survey* survey = new Survey;
  return *survey;
}

void RunSurvey(Survey* survey) {
  bool ranOne = false;
  while (true) {
    SurveyJob job;
    {
      std::unique_lock<std::mutex> hold(survey->lock);
      // For the benchmarks, which measure the board once this work is over.
      if (ranOne && survey->jobs.empty()) TraceEvent(TraceKind::kSurveyDone, TraceClock());
      survey->wake.wait(
          hold, [&] { return survey->quit.load() || (survey->begun && !survey->jobs.empty()); });
      if (survey->quit.load()) return;
      job = std::move(survey->jobs.front());
      survey->jobs.pop_front();
    }
    job(survey->quit);
    ranOne = true;
  }
}

}  // namespace

void QueueSurveyJob(SurveyJob job) {
  Survey& survey = TheSurvey();
  {
    std::lock_guard<std::mutex> hold(survey.lock);
    survey.jobs.push_back(std::move(job));
  }
  if (!survey.thread.joinable()) {
    // EndSurvey leaves quit set; a new thread would return at once unless it is cleared first.
    survey.quit.store(false);
    survey.thread = std::thread(RunSurvey, &survey);
  }
  survey.wake.notify_one();
}

void BeginSurvey() {
  Survey& survey = TheSurvey();
  {
    std::lock_guard<std::mutex> hold(survey.lock);
    if (survey.begun) return;
    survey.begun = true;
  }
  survey.wake.notify_one();
}

void EndSurvey() {
  Survey& survey = TheSurvey();
  {
    std::lock_guard<std::mutex> hold(survey.lock);
    survey.quit.store(true);
    survey.jobs.clear();
    survey.begun = false;
  }
  survey.wake.notify_one();
  if (survey.thread.joinable()) survey.thread.join();
}

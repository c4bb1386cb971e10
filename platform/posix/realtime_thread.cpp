/*
 * Moves the calling thread to round-robin real-time scheduling and reports whether the system
 * allowed it.
 */
#include "platform/desktop/realtime_thread.h"

#include <pthread.h>
#include <sched.h>

namespace {

constexpr int kRealtimePriority = 4;

}  // namespace

bool TakeRealtimeForThisThread() {
  sched_param param{};
  param.sched_priority = kRealtimePriority;
  return pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0;
}

// How late a thread of the highest priority it can take wakes from sleeps
// of one millisecond, for SECONDS: the stalls of the machine itself (time a
// virtual machine's host takes back, interrupts), which no priority a
// program or a sound server takes can avoid. Run beside the other
// benchmarks under the same load. Prints one JSON line: the policy taken,
// the wakes, how many were late by more than 3 and 9 ms, the worst, and
// the share of the machine's time stolen by its host meanwhile
// (/proc/stat). With "nice", the thread takes nice -20 only, as the
// program's audio thread has it where realtime scheduling is not given.
//   wake_lateness SECONDS [nice]
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

long long Nanoseconds(const timespec& at) {
  return static_cast<long long>(at.tv_sec) * 1000000000LL + at.tv_nsec;
}

timespec At(long long nanoseconds) {
  timespec at{};
  at.tv_sec = static_cast<time_t>(nanoseconds / 1000000000LL);
  at.tv_nsec = static_cast<long>(nanoseconds % 1000000000LL);
  return at;
}

// The machine's total and stolen time so far, in clock ticks.
void CpuTimes(long long* total, long long* stolen) {
  *total = 0;
  *stolen = 0;
  std::ifstream stat("/proc/stat");
  std::string line;
  if (!std::getline(stat, line)) return;
  std::istringstream fields(line.substr(line.find(' ')));
  long long value = 0;
  for (int i = 0; fields >> value; ++i) {
    if (i < 8) *total += value;  // guest time is counted in user time already
    if (i == 7) *stolen = value;
  }
}

const char* TakeHighestPriority(bool niceOnly) {
  sched_param param{};
  param.sched_priority = 10;
  if (!niceOnly && pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) return "fifo 10";
  if (setpriority(PRIO_PROCESS, 0, -20) == 0) return "nice -20";
  return "nice 0";
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc >= 2 ? std::atoi(argv[1]) : 0;
  const bool niceOnly = argc == 3 && std::string(argv[2]) == "nice";
  if (seconds <= 0 || argc > 3 || (argc == 3 && !niceOnly)) {
    std::fprintf(stderr, "usage: wake_lateness SECONDS [nice]\n");
    return 2;
  }
  const char* policy = TakeHighestPriority(niceOnly);
  long long totalBefore = 0;
  long long stolenBefore = 0;
  CpuTimes(&totalBefore, &stolenBefore);
  constexpr long long kPeriod = 1000000;  // 1 ms
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long start = Nanoseconds(now);
  const long long end = start + seconds * 1000000000LL;
  long long next = start + kPeriod;
  long long wakes = 0;
  long long over3 = 0;
  long long over9 = 0;
  long long worst = 0;
  while (next < end) {
    const timespec deadline = At(next);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long late = Nanoseconds(now) - next;
    ++wakes;
    if (late > 3000000) ++over3;
    if (late > 9000000) ++over9;
    if (late > worst) worst = late;
    // The next wake a period after this one: a stall is counted once, not
    // again for every period it covered.
    next = Nanoseconds(now) + kPeriod;
  }
  long long totalAfter = 0;
  long long stolenAfter = 0;
  CpuTimes(&totalAfter, &stolenAfter);
  const long long total = totalAfter - totalBefore;
  const double stolen = total > 0 ? 100.0 * static_cast<double>(stolenAfter - stolenBefore) /
                                        static_cast<double>(total)
                                  : 0.0;
  std::printf(
      "{\"policy\": \"%s\", \"wakes\": %lld, \"late_over_3ms\": %lld, \"late_over_9ms\": %lld, "
      "\"worst_late_ms\": %.2f, \"stolen_percent\": %.2f}\n",
      policy, wakes, over3, over9, static_cast<double>(worst) / 1e6, stolen);
  return 0;
}

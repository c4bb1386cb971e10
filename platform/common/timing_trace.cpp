/*
 * Gathers notes in a fixed array and writes them to a file later. TraceEvent claims a slot by
 * raising next, fills it and marks it ready; FlushTimingTrace walks the slots in order from
 * flushed, a plain counter that only one thread may use. StartTimingTrace sets the on flag last,
 * once the file and array exist, and the other calls do nothing while it is off.
 */
#include "platform/common/timing_trace.h"

#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr std::uint32_t kCapacity = 1 << 16;
// Indexed by the value of TraceKind, so the order must match the enum's.
const char* const kNames[] = {"start",     "first_mix", "first_frame", "underruns",
                              "frame_end", "callbacks", "survey_done"};

struct Note {
  std::atomic<bool> ready{false};
  TraceKind kind = TraceKind::kStart;
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  std::uint64_t c = 0;
};

struct Trace {
  std::atomic<bool> on{false};
  std::FILE* file = nullptr;
  std::unique_ptr<Note[]> notes;
  std::atomic<std::uint32_t> next{0};
  std::uint32_t flushed = 0;
};

Trace trace;

}  // namespace

void StartTimingTrace() {
  if (trace.on.load()) return;
  const char* path = std::getenv("ZARBELLE_TIMING_TRACE");
  if (path == nullptr || path[0] == '\0') return;
  trace.file = std::fopen(path, "wb");
  if (trace.file == nullptr) return;
  trace.notes.reset(new Note[kCapacity]);
  trace.next.store(0);
  trace.flushed = 0;
  trace.on.store(true, std::memory_order_release);
}

bool TimingTraceOn() {
  return trace.on.load(std::memory_order_acquire);
}

std::uint64_t TraceClock() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(now.tv_nsec);
}

std::uint64_t TraceProcessorClock() {
  timespec used;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<std::uint64_t>(used.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(used.tv_nsec);
}

void TraceEvent(TraceKind kind, std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  if (!TimingTraceOn()) return;
  const std::uint32_t index = trace.next.fetch_add(1, std::memory_order_relaxed);
  if (index >= kCapacity) return;
  Note& note = trace.notes[index];
  note.kind = kind;
  note.a = a;
  note.b = b;
  note.c = c;
  // Stored last with release, which pairs with the acquire load in FlushTimingTrace, so a note
  // seen as ready is complete.
  note.ready.store(true, std::memory_order_release);
}

void FlushTimingTrace() {
  if (!TimingTraceOn()) return;
  char line[128];
  // A slot claimed but not yet ready stops the walk; ready ones behind it wait for a later flush,
  // which keeps the file in slot order.
  while (trace.flushed < kCapacity &&
         trace.notes[trace.flushed].ready.load(std::memory_order_acquire)) {
    const Note& note = trace.notes[trace.flushed];
    const int length = std::snprintf(
        line, sizeof line, "%s %llu %llu %llu\n", kNames[static_cast<int>(note.kind)],
        static_cast<unsigned long long>(note.a), static_cast<unsigned long long>(note.b),
        static_cast<unsigned long long>(note.c));
    if (std::fwrite(line, 1, static_cast<std::size_t>(length), trace.file) !=
        static_cast<std::size_t>(length)) {
      break;
    }
    ++trace.flushed;
  }
  // Whole lines reach the file at each frame's end, for a reader that
  // follows it while the board runs.
  std::fflush(trace.file);
}

void StopTimingTrace() {
  if (!TimingTraceOn()) return;
  FlushTimingTrace();
  // The array is kept: a TraceEvent already past its check may still write to its slot.
  trace.on.store(false, std::memory_order_release);
  std::fclose(trace.file);
  trace.file = nullptr;
}

// The benchmarks' measurement hook. With ZARBELLE_TIMING_TRACE naming a
// file when the kit starts, the layer notes when things happen (monotonic
// clock, nanoseconds) and the main thread writes the notes to that file as
// lines "kind a b c". Without it nothing is noted and no file is written.
#pragma once

#include <cstdint>

enum class TraceKind {
  kStart,       // a: the start's serial, b: when StartSound was called
  kFirstMix,    // a: serial, b: when the mix holding its first frame began, c: ended
  kFirstFrame,  // a: when the first frame was shown, b: decoded sample bytes held,
                // c: the process's processor time by then
  kUnderruns,   // a: times a streamed voice found its ring empty, at the end
  kFrameEnd,    // a: when a frame's pacing ended early for input
  kCallbacks,   // a: audio buffers mixed, b: the longest a mix took, at the end
  kSurveyDone,  // a: when the survey thread finished the last job it had
};

// Reads the variable and opens the file; a no-op when it is not set.
void StartTimingTrace();
bool TimingTraceOn();
std::uint64_t TraceClock();
// Processor time the whole process has used, nanoseconds.
std::uint64_t TraceProcessorClock();
// Any thread; never blocks. Notes past the trace's room are dropped.
void TraceEvent(TraceKind kind, std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0);
// Main thread: writes what was noted since the last call.
void FlushTimingTrace();
// Writes the rest and closes the file.
void StopTimingTrace();

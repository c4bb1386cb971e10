#!/usr/bin/env bash
# The sanitized suite, run again and again while two busy loops hold both of
# the cores it runs on, then the tests of sounds played from their files
# many times over under the same load: a verdict that depends on how busy
# the machine is shows up here. Not a CI stage; docs/reliability.md says
# what a run takes and what it found.
#
#   tests/reliability/under_load.sh [BUILD_DIR [SUITE_RUNS [STREAM_RUNS]]]
#
# BUILD_DIR is a sanitized build (build-asan, made as in test.sh); the
# suite runs SUITE_RUNS times (20) and the streaming tests STREAM_RUNS times
# (200). ZARBELLE_LOAD_CPUS names the two cores the loops and the tests
# share (the last two of the machine); with taskset missing, nothing is
# pinned and the loops only add load. Stops at the first failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-asan}" && pwd)
suite_runs=${2:-20}
stream_runs=${3:-200}
log_dir=$(mktemp -d /tmp/zarbelle-under-load-XXXXXX)

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/tests/reliability/lsan.supp:print_suppressions=0

cores=$(nproc)
cpus=${ZARBELLE_LOAD_CPUS:-$((cores > 1 ? cores - 2 : 0)),$((cores - 1))}
pin=()
if command -v taskset >/dev/null; then
  pin=(taskset -c "$cpus")
else
  echo "taskset missing: the load and the tests are not pinned" >&2
fi

# Two busy loops, one a core.
# shellcheck source=../support/busy_loops.sh
source "$root/tests/support/busy_loops.sh"
for cpu in ${cpus//,/ }; do
  if [ ${#pin[@]} -gt 0 ]; then start_loop "$cpu"; else start_loop; fi
done
echo "load: busy loops ${loops[*]} on cores $cpus; logs in $log_dir"

seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

# The whole suite, as test.sh runs it on a machine of two cores.
total_start=$(seconds)
for run in $(seq "$suite_runs"); do
  start=$(seconds)
  if ! (cd "$build" && "${pin[@]}" ctest -j2 --output-on-failure) >"$log_dir/suite_$run.log" 2>&1; then
    echo "suite run $run of $suite_runs FAILED after $(elapsed "$start" "$(seconds)") s:"
    grep -E "\(Failed\)|\(Timeout\)|\(SEGFAULT\)|\(Subprocess aborted\)|tests failed" \
      "$log_dir/suite_$run.log" || true
    echo "log: $log_dir/suite_$run.log"
    exit 1
  fi
  echo "suite run $run of $suite_runs passed in $(elapsed "$start" "$(seconds)") s"
done
[ "$suite_runs" -gt 0 ] && echo "suite: $suite_runs runs passed in $(elapsed "$total_start" "$(seconds)") s"

# The tests that play sounds from their files through the device, all in
# one process STREAM_RUNS times over, under the environment ctest gives
# them.
stream_tests='Levels/SoundStreamLevelTest.*:Formats/SoundFromFileDeviceTest.*'
stream_tests+=':SoundStreamDeviceTest.*:SoundStreamSdlTest.*:SoundStopTest.Streamed*'
if [ "$stream_runs" -gt 0 ]; then
  # The sound files they play are made by the suite's first step; with no
  # suite run before, nothing else has made them.
  (cd "$build" && ctest -R '^make_fixtures$' >"$log_dir/fixtures.log" 2>&1) || {
    echo "the test sounds could not be made: $log_dir/fixtures.log"
    exit 1
  }
  start=$(seconds)
  mkdir -p "$build/runtime"
  if ! (cd "$build" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    XDG_RUNTIME_DIR="$build/runtime" "${pin[@]}" tests/integration_tests \
    --gtest_filter="$stream_tests" --gtest_repeat="$stream_runs") >"$log_dir/streaming.log" 2>&1; then
    echo "streaming tests FAILED in run $(grep -c '^Repeating all tests' "$log_dir/streaming.log")" \
      "after $(elapsed "$start" "$(seconds)") s:"
    grep -E "^\[  FAILED  \]|Failure|ERROR" "$log_dir/streaming.log" | head -n 20 || true
    echo "log: $log_dir/streaming.log"
    exit 1
  fi
  passed=$(grep -c '^\[  PASSED  \]' "$log_dir/streaming.log" || true)
  echo "streaming tests: $passed of $stream_runs runs passed in $(elapsed "$start" "$(seconds)") s"
fi

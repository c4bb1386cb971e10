#!/usr/bin/env bash
# Runs every benchmark from a clean clone: installs what is missing, builds
# in build-bench/, makes the sounds (kept in build-bench/media), then
#   1. click to sound       bench/click_latency.sh
#   1b. through a server    bench/pulse_latency.sh
#   2. start-up, 3. memory  bench/startup_memory.sh
#   4. long sounds          bench/long_sounds.sh
#   5. idle cost            bench/idle_cpu.sh
#   6. a busy machine       bench/load_underruns.sh (BENCH_LOAD_SECONDS, 120
#                           here; 600 for the ten-minute figure)
#   6b. heard through it    bench/server_gaps.sh (the same load and time)
#   7. a stalled decoder    bench/decode_stall.sh
# and prints the results as Markdown (also in build-bench/results/summary.md).
# With BENCH_BASELINE=<commit> the program of that commit is built too (in
# build-bench/baseline/) and start-up and memory are measured beside it.
# docs/benchmarks.md says what each figure means and what it should be.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export BENCH_BUILD=${BENCH_BUILD:-$root/build-bench}
export BENCH_MEDIA=${BENCH_MEDIA:-$BENCH_BUILD/media}
export BENCH_RESULTS=${BENCH_RESULTS:-$BENCH_BUILD/results}

bash "$root/tools/install_deps.sh" bench
cmake -S "$root" -B "$BENCH_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARBELLE_TESTS=OFF \
  -DZARBELLE_BENCH=ON >/dev/null
cmake --build "$BENCH_BUILD" -j2 --target zarbelle launch_timed reference_loader click_driver \
  long_sounds wake_lateness
if [ -n "${BENCH_BASELINE:-}" ]; then
  baseline_src=$BENCH_BUILD/baseline-src/$(git -C "$root" rev-parse --short "$BENCH_BASELINE")
  if [ ! -d "$baseline_src" ]; then
    mkdir -p "$baseline_src"
    git -C "$root" archive "$BENCH_BASELINE" | tar -x -C "$baseline_src"
  fi
  cmake -S "$baseline_src" -B "$baseline_src/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZARBELLE_TESTS=OFF >/dev/null
  cmake --build "$baseline_src/build" -j2 --target zarbelle
  export BENCH_BASELINE_PROGRAM=$baseline_src/build/zarbelle
fi
echo "Making the sounds (once)..."
bash "$root/bench/make_media.sh" "$BENCH_MEDIA"
mkdir -p "$BENCH_RESULTS"

python3 - "$BENCH_RESULTS/machine.json" <<'PY'
import json, os, platform, subprocess, sys, time
cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
memory = next(l.split()[1] for l in open("/proc/meminfo") if l.startswith("MemTotal"))
osname = next((l.split("=", 1)[1].strip().strip('"') for l in open("/etc/os-release") if l.startswith("PRETTY_NAME")), "?")
json.dump({"date": time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()), "cpu": cpu,
           "cores": os.cpu_count(), "memory": f"{int(memory) // 1024 // 1024} GiB",
           "os": osname}, open(sys.argv[1], "w"))
PY

rm -f "$BENCH_RESULTS/server_clicks.json" "$BENCH_RESULTS/server_gaps.json"
export BENCH_LOAD_SECONDS=${BENCH_LOAD_SECONDS:-120}
for step in click_latency pulse_latency startup_memory long_sounds idle_cpu decode_stall \
  load_underruns server_gaps; do
  echo "== $step"
  bash "$root/bench/$step.sh"
done
python3 "$root/bench/analyse.py" summary "$BENCH_RESULTS" | tee "$BENCH_RESULTS/summary.md"

# Shared steps of the benchmarks: folders, an Xvfb display, the program
# started with its timing trace. Sourced by the bench/*.sh scripts, which
# run_all.sh calls with BENCH_BUILD, BENCH_MEDIA and BENCH_RESULTS set.

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$bench_dir/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
media=${BENCH_MEDIA:-$build/media}
results=${BENCH_RESULTS:-$build/results}
zarbelle=$build/zarbelle
mkdir -p "$results"

# Both the program and the reference loader play into SDL's disk audio
# driver, which paces itself like a device: one 512-frame buffer at a time.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
unset SDL_DISKAUDIODELAY

scratch=$(mktemp -d /tmp/zarbelle-bench-XXXXXX)
mkdir -p "$scratch/runtime" && chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR=$scratch/runtime

# shellcheck source=../tools/xvfb_display.sh
source "$root/tools/xvfb_display.sh"

cleanup() {
  [ -n "${board_pid:-}" ] && kill "$board_pid" 2>/dev/null
  stop_display
  rm -rf "$scratch"
}
trap cleanup EXIT

# copy_board FROM TO: a fresh board folder (se/ is linked, not copied).
copy_board() {
  rm -rf "$2"
  mkdir -p "$2"
  cp "$1/se_list.txt" "$2/"
  ln -s "$(cd "$1" && pwd)/se" "$2/se"
}

# start_board FOLDER NAME: runs the program in FOLDER with its trace in
# $scratch/NAME.trace and its launch note in $scratch/NAME.launch; waits for
# the first frame. Sets board_pid.
start_board() {
  local folder=$1 name=$2
  trace_file=$scratch/$name.trace
  launch_file=$scratch/$name.launch
  rm -f "$trace_file" "$launch_file"
  (cd "$folder" && ZARBELLE_TIMING_TRACE="$trace_file" \
    exec "$build/launch_timed" "$launch_file" "$zarbelle") &
  board_pid=$!
  for _ in $(seq 1000); do
    grep -q '^first_frame' "$trace_file" 2>/dev/null && return 0
    sleep 0.01
  done
  echo "the board did not show a frame" >&2
  return 1
}

stop_board() {
  kill "$board_pid" 2>/dev/null
  wait "$board_pid" 2>/dev/null || true
  board_pid=""
}

resident_kb() {
  awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"
}

# cpu_ticks PID: user plus system time so far, in clock ticks.
cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# Centre of slot INDEX (0..19 on the first page), as "x y".
slot_centre() {
  echo "$((($1 % 5) * 200 + 115)) $((($1 / 5 % 4) * 173 + 101))"
}
repeat_button="1045 440"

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
# driver, which paces itself like a device: one buffer at a time, waiting
# the buffer's length in whole milliseconds (2 ms for the board's 128
# frames at 48 kHz, a little faster than the sound's own pace).
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
unset SDL_DISKAUDIODELAY

scratch=$(mktemp -d /tmp/zarbelle-bench-XXXXXX)
mkdir -p "$scratch/runtime" && chmod 700 "$scratch/runtime"
export XDG_RUNTIME_DIR=$scratch/runtime

# shellcheck source=../tools/xvfb_display.sh
source "$root/tools/xvfb_display.sh"

cleanup() {
  [ -n "${board_pid:-}" ] && kill "$board_pid" 2>/dev/null
  [ -n "${load_pids:-}" ] && stop_load
  [ -n "${recorder_pid:-}" ] && kill "$recorder_pid" 2>/dev/null
  [ -n "${pulse_pid:-}" ] && stop_pulse
  stop_display
  rm -rf "$scratch"
}

# start_pulse: a PulseAudio daemon of the benchmark's own (its socket,
# runtime folder and home in $scratch/pulse), with one null sink of 48 kHz
# stereo as its default, logging at the debug level (the log notes every
# underrun of a stream) into $pulse_log. Sets pulse_pid and PULSE_SERVER.
start_pulse() {
  local dir=$scratch/pulse
  mkdir -p "$dir/runtime" "$dir/home" && chmod 700 "$dir/runtime"
  {
    echo "load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1"
    echo "load-module module-null-sink sink_name=bench rate=48000 channels=2"
    echo "set-default-sink bench"
  } >"$dir/bench.pa"
  pulse_log=$dir/pulse.log
  HOME=$dir/home XDG_RUNTIME_DIR=$dir/runtime pulseaudio -n -F "$dir/bench.pa" \
    --daemonize=no --use-pid-file=no --exit-idle-time=-1 --log-target=stderr \
    --log-level=debug --log-time=1 2>"$pulse_log" &
  pulse_pid=$!
  export PULSE_SERVER=unix:$dir/native
  for _ in $(seq 500); do
    if pactl info >/dev/null 2>&1; then
      # A null sink renders two seconds of silence at once when it is
      # loaded, and again whenever nothing asks it for a lower latency
      # (the last stream has left); a stream that joins it meanwhile is
      # not asked for sound until they have passed. A reader of its
      # monitor asks for 20 ms for the whole run, as a device's own
      # latency would bound it, and the first two seconds are waited out.
      parec --device=bench.monitor --format=s16le --rate=48000 --channels=2 \
        --latency-msec=20 --raw >/dev/null &
      pulse_reader_pid=$!
      sleep 2.2
      return 0
    fi
    sleep 0.02
  done
  echo "the sound server did not start" >&2
  return 1
}

stop_pulse() {
  [ -n "${pulse_reader_pid:-}" ] && kill "$pulse_reader_pid" 2>/dev/null
  pulse_reader_pid=""
  kill "$pulse_pid" 2>/dev/null
  wait "$pulse_pid" 2>/dev/null || true
  pulse_pid=""
  unset PULSE_SERVER
}

# server_underruns: the underruns of a stream the server's log has noted
# so far.
server_underruns() {
  grep -c -E 'nderrun of|nderrun on' "$pulse_log" || true
}

# start_load: one busy loop for each core, at the ordinary priority, so
# that every core is kept busy by something else. Sets load_pids.
start_load() {
  load_pids=""
  for _ in $(seq "$(nproc)"); do
    bash -c 'while :; do :; done' &
    load_pids="$load_pids $!"
  done
}

stop_load() {
  # shellcheck disable=SC2086
  kill $load_pids 2>/dev/null
  # shellcheck disable=SC2086
  wait $load_pids 2>/dev/null || true
  load_pids=""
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

# loop_first_page: arms repeat and starts each of the 20 slots of page 1,
# then waits 2 s.
loop_first_page() {
  local plan=$scratch/plan.txt
  : >"$plan"
  for slot in $(seq 0 19); do
    echo "$repeat_button 30 80 control" >>"$plan"
    echo "$(slot_centre "$slot") 30 80 setup" >>"$plan"
  done
  "$build/click_driver" "$plan" "$scratch/presses.txt"
  sleep 2
}

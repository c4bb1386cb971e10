# A PulseAudio daemon of a check's own, with null sinks whose monitors are
# recorded: shared by the outputs checks of the Linux and the Windows
# program. Sourced after e2e_lib.sh; expects $work (the check's folder)
# and $tones (the monitor_tones.py command). Stopping the daemon and the recorders is the
# check's own cleanup (stop_pulse, stop_recorders).

pulse_pid="" recorder_pids=()

# pulse_sinks DEFAULT SINK... : the daemon's socket, runtime folder and
# home in $work/pulse, the sinks (48 kHz stereo, each described by its
# name) and the default; the socket opens last, once the sinks are there,
# as a server's own start has it. Exports PULSE_SERVER.
pulse_sinks() {
  local default=$1 sink
  shift
  pulse_dir=$work/pulse
  mkdir -p "$pulse_dir/runtime" "$pulse_dir/home" && chmod 700 "$pulse_dir/runtime"
  export PULSE_SERVER=unix:$pulse_dir/native
  {
    for sink in "$@"; do echo "load-module $(sink_line "$sink")"; done
    echo "set-default-sink $default"
    echo "load-module module-native-protocol-unix socket=$pulse_dir/native auth-anonymous=1"
  } >"$pulse_dir/server.pa"
}
sink_line() {  # sink_line NAME : the module line of a null sink called NAME
  echo "module-null-sink sink_name=$1 rate=48000 channels=2 sink_properties=device.description=$1"
}

# start_pulse : the daemon, its log in $pulse_dir/log; returns once it
# answers (false, having said so, if it does not within half a minute).
start_pulse() {
  HOME=$pulse_dir/home XDG_RUNTIME_DIR=$pulse_dir/runtime pulseaudio -n -F "$pulse_dir/server.pa" \
    --daemonize=no --use-pid-file=no --exit-idle-time=-1 --log-target=stderr \
    2>>"$pulse_dir/log" &
  pulse_pid=$!
  for _ in $(seq 1500); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.02
  done
  fail "the sound server did not start"
  return 1
}
stop_pulse() {
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null
  pulse_pid=""
}

# record SINK : parec on the sink's monitor into $work/SINK.N.raw and its
# arrival times into .stamps, a new N each time (a recording ends when its
# sink goes; one still running for the sink is ended); returns once it has
# a tenth of a second.
declare -A take recorder_of
record() {
  [ -n "${recorder_of[$1]:-}" ] && kill "${recorder_of[$1]}" 2>/dev/null
  take[$1]=$((${take[$1]:-0} + 1))
  local base=$work/$1.${take[$1]}
  parec --device="$1.monitor" --format=s16le --rate=48000 --channels=2 --latency-msec=20 \
    --raw 2>/dev/null | $tones record "$base.raw" "$base.stamps" &
  recorder_of[$1]=$!
  recorder_pids+=($!)
  for _ in $(seq 1500); do
    [ "$($tones frames "$base.stamps")" -gt 4800 ] && return 0
    sleep 0.02
  done
  fail "no recording of $1"
}
stop_recorders() {
  local pid
  for pid in "${recorder_pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${recorder_pids[@]}"; do wait "$pid" 2>/dev/null; done
  recorder_pids=()
  recorder_of=()
}
raw_of() { echo "$work/$1.${take[$1]}.raw"; }
stamps_of() { echo "$work/$1.${take[$1]}.stamps"; }
frames_of() { $tones frames "$(stamps_of "$1")"; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

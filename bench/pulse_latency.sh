#!/usr/bin/env bash
# Figure 1b: press to heard through a real sound server. A PulseAudio
# daemon of the benchmark's own (bench/lib.sh, a null sink) plays what the
# program sends; parec records the sink's monitor, and bench/record_monitor.py
# notes the monotonic clock as each piece of it arrives, the clock the
# presses and the program's trace are on. The board of clicks: five silent
# songs looping from their files, then 220 times a slot of slots 6-20
# clicked to start and again to stop, at random moments as in figure 1;
# each of those sounds begins with a loud square wave at its first frame,
# found in the recording after its press. The server's log counts the
# underruns of the program's stream. Writes $results/server_clicks.json.
# BENCH_PULSE_LATENCY sets the stream's latency (PULSE_LATENCY_MSEC) in
# place of the program's own choice; BENCH_KEEP=<folder> keeps the
# recording, the presses, the trace and the server's log there.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
clicks=${BENCH_CLICKS:-220}

start_display "$scratch"
start_pulse
parec --device=bench.monitor --format=s16le --rate=48000 --channels=2 --latency-msec=2 --raw |
  python3 "$bench_dir/record_monitor.py" "$scratch/monitor.raw" "$scratch/monitor.stamps" &
recorder_pid=$!
copy_board "$media/clicks" "$scratch/board"
if [ -n "${BENCH_PULSE_LATENCY:-}" ]; then export PULSE_LATENCY_MSEC=$BENCH_PULSE_LATENCY; fi
SDL_AUDIODRIVER=pulseaudio start_board "$scratch/board" server
unset PULSE_LATENCY_MSEC
sleep 1

plan=$scratch/plan.txt
: >"$plan"
for slot in 0 1 2 3 4; do
  echo "$repeat_button 30 120 control" >>"$plan"
  echo "$(slot_centre "$slot") 30 120 setup" >>"$plan"
done
"$build/click_driver" "$plan" "$scratch/setup.txt"
sleep 1
: >"$plan"
RANDOM=11
for i in $(seq 0 $((clicks - 1))); do
  slot=$((5 + i % 15))
  echo "$(slot_centre "$slot") 30 $((40 + RANDOM % 110)) start" >>"$plan"
  echo "$(slot_centre "$slot") 30 $((40 + RANDOM % 110)) stop" >>"$plan"
done
underruns_before=$(server_underruns)
"$build/click_driver" "$plan" "$scratch/presses.txt"
sleep 0.5
underruns_after=$(server_underruns)
latency=$(pactl list sink-inputs | awk '/Buffer Latency/ { b = $3 } /Sink Latency/ { s = $3 }
  END { printf "%d %d", b, s }')
sink_latency=$(pactl list sinks | awk '/configured/ { print $(NF - 1); exit }')
stop_board
kill "$recorder_pid" 2>/dev/null || true
wait "$recorder_pid" 2>/dev/null || true
recorder_pid=""
stop_pulse
cat "$scratch/setup.txt" "$scratch/presses.txt" >"$scratch/all_presses.txt"
if [ -n "${BENCH_KEEP:-}" ]; then cp "$scratch"/monitor.* "$scratch/all_presses.txt" "$trace_file" "$pulse_log" "$BENCH_KEEP"/; fi
python3 "$bench_dir/analyse.py" server "$scratch/all_presses.txt" "$trace_file" \
  "$scratch/monitor.raw" "$scratch/monitor.stamps" "${sink_latency:-0}" \
  "$((underruns_after - underruns_before))" "${latency% *}" \
  "${BENCH_PULSE_LATENCY:-program}" >>"$results/server_clicks.json"
tail -n 1 "$results/server_clicks.json"

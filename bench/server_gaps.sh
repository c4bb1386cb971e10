#!/usr/bin/env bash
# Figure 6b: what is heard through a real sound server while the machine is
# busy. One busy loop for each core (bench/lib.sh start_load); a PulseAudio
# daemon of the benchmark's own (a null sink) plays what the program sends
# and parec records the sink's monitor. The board: slot 1 the hour-long 997
# Hz sine at 48 kHz, slots 2-20 silent songs (the five of the clicks board,
# MP3 and Ogg at 44.1 kHz, decoded and resampled like any song), all 20
# looping from their files for BENCH_LOAD_SECONDS (120 unless set). The
# recording is checked for gaps as in figure 4 (a frame dropped, repeated or
# silent is a glitch), and the server's log gives the underruns it noted of
# the program's stream (an "implicit" one is a moment the server found the
# stream short while it rendered ahead, mended by a rewind when the data
# came; a glitch is what was heard). BENCH_PULSE_LATENCY sets the stream's
# latency (PULSE_LATENCY_MSEC) in place of the program's own choice;
# BENCH_KEEP=<folder> keeps the recording, the trace and the server's log
# there. Beside it, over the same seconds and under the same load,
# wake_lateness counts the moments the machine itself held up a thread of
# the highest priority for more than 9 ms (what the stream's 12 ms leaves
# after the 3 ms the server asks for at a time): an underrun no priority
# can prevent. Writes $results/server_gaps.json, a line a run.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
seconds=${BENCH_LOAD_SECONDS:-120}

start_display "$scratch"
start_pulse
board=$scratch/sine
mkdir -p "$board/se"
ln -s "$media/long/long.wav" "$board/se/long.wav"
echo long.wav >"$board/se_list.txt"
for i in $(seq 0 18); do
  quiet=$(sed -n "$((i % 5 + 1))p" <(ls "$media/clicks/se" | grep '^quiet_'))
  ln -s "$media/clicks/se/$quiet" "$board/se/q${i}_$quiet"
  echo "q${i}_$quiet" >>"$board/se_list.txt"
done
start_load
parec --device=bench.monitor --format=s16le --rate=48000 --channels=2 --latency-msec=20 --raw \
  >"$scratch/monitor.raw" &
recorder_pid=$!
if [ -n "${BENCH_PULSE_LATENCY:-}" ]; then export PULSE_LATENCY_MSEC=$BENCH_PULSE_LATENCY; fi
SDL_AUDIODRIVER=pulseaudio start_board "$board" gaps
unset PULSE_LATENCY_MSEC
sleep 2
loop_first_page
underruns_before=$(server_underruns)
load_before=$(awk '{ print $1 }' /proc/loadavg)
"$build/wake_lateness" "$seconds" >"$scratch/wakes.json"
underruns_after=$(server_underruns)
load_after=$(awk '{ print $1 }' /proc/loadavg)
latency=$(pactl list sink-inputs | awk "/Buffer Latency/ { print \$3 / 1000; exit }")
# The sine stopped with a click while still recorded, so that the check
# ends at its last frame heard rather than at the recording's end.
echo "$(slot_centre 0) 30 200 stop" >"$scratch/plan.txt"
"$build/click_driver" "$scratch/plan.txt" "$scratch/presses.txt"
sleep 0.5
stop_board
# Written as the program closes its sound device: the times a playing
# voice found its ring empty.
underruns=$(awk '$1 == "underruns" { print $2 }' "$trace_file")
kill "$recorder_pid" 2>/dev/null || true
wait "$recorder_pid" 2>/dev/null || true
recorder_pid=""
stop_pulse
stop_load
if [ -n "${BENCH_KEEP:-}" ]; then cp "$scratch/monitor.raw" "$trace_file" "$pulse_log" "$BENCH_KEEP"/; fi
check=$(python3 "$bench_dir/analyse.py" gaps "$scratch/monitor.raw")
echo "$check" | python3 -c "import json, sys; d = json.load(sys.stdin); \
d.update(asked='${BENCH_PULSE_LATENCY:-program}', queued_ms=float('${latency:-0}'), \
server_underruns=$((underruns_after - underruns_before)), stream_underruns=${underruns:--1}, busy_loops=$(nproc), \
load_average=[$load_before, $load_after], machine=json.load(open('$scratch/wakes.json'))); \
print(json.dumps(d))" >>"$results/server_gaps.json"
tail -n 1 "$results/server_gaps.json"

#!/usr/bin/env bash
# Figure 6: gaps on a busy machine. One busy loop for each core runs at the
# ordinary priority throughout (bench/lib.sh start_load). Meanwhile:
#   - the board of songs plays all 20 slots of its first page looping,
#     through a PulseAudio daemon of the benchmark's own (a null sink), for
#     BENCH_LOAD_SECONDS (600 unless set): the mixer's underruns (a playing
#     voice's ring found empty) from the program's trace, the server's
#     underruns of the program's stream from its log, and the program's
#     share of a core;
#   - then bench/long_sounds checks the hour-long sines for gaps, as in
#     figure 4, through the disk driver.
# Writes $results/load.json and $results/load_gaps.json.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
seconds=${BENCH_LOAD_SECONDS:-600}
hz=$(getconf CLK_TCK)

start_display "$scratch"
start_pulse
start_load
copy_board "$media/songs" "$scratch/songs"
SDL_AUDIODRIVER=pulseaudio start_board "$scratch/songs" load
sleep 2
loop_first_page
server_before=$(server_underruns)
ticks_before=$(cpu_ticks "$board_pid")
load_before=$(awk '{ print $1 }' /proc/loadavg)
sleep "$seconds"
ticks_after=$(cpu_ticks "$board_pid")
server_after=$(server_underruns)
load_after=$(awk '{ print $1 }' /proc/loadavg)
started=$(grep -c '^start' "$trace_file")
stop_board
stop_pulse
underruns=$(awk '$1 == "underruns" { print $2 }' "$trace_file")
share=$(awk -v t="$((ticks_after - ticks_before))" -v hz="$hz" -v s="$seconds" \
  'BEGIN { print t * 100 / (hz * s) }')
printf '{"seconds": %d, "busy_loops": %d, "sounds_started": %d, "stream_underruns": %d, ' \
  "$seconds" "$(nproc)" "$started" "${underruns:--1}" >"$results/load.json"
printf '"server_underruns": %d, "share_pct": %.3f, "load_average": [%s, %s]}\n' \
  "$((server_after - server_before))" "$share" "$load_before" "$load_after" >>"$results/load.json"
cat "$results/load.json"

"$build/long_sounds" "$media/long" "$scratch" >"$scratch/long.txt"
: >"$results/load_gaps.json"
while read -r kind format _ underruns _ playing _; do
  [ "$kind" = gaps ] || continue
  check=$(python3 "$bench_dir/analyse.py" gaps "$scratch/gap_$format.raw")
  echo "$check" | python3 -c "import json, sys; d = json.load(sys.stdin); \
d.update(format='$format', underruns=$underruns, long_playing=$playing); print(json.dumps(d))" \
    >>"$results/load_gaps.json"
done <"$scratch/long.txt"
stop_load
cat "$results/load_gaps.json"

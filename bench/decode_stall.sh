#!/usr/bin/env bash
# Figure 7: a decode thread held up. The program of the benchmarks' build
# stops its decode thread for 300 ms once a second
# (ZARBELLE_BENCH_DECODE_STALL, compiled into that build only) while the
# board of songs plays 15 slots looping from their files and slots 16-20
# are started and stopped every 100-600 ms, for BENCH_STALL_SECONDS (30
# unless set), through the disk driver. Counts the mixer's underruns (a
# playing voice's ring found empty). Writes $results/stall.json.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
seconds=${BENCH_STALL_SECONDS:-30}
stall=${BENCH_STALL:-300/1000}

start_display "$scratch"
copy_board "$media/songs" "$scratch/songs"
ZARBELLE_BENCH_DECODE_STALL=$stall start_board "$scratch/songs" stall
sleep 2
plan=$scratch/plan.txt
: >"$plan"
for slot in $(seq 0 14); do
  echo "$repeat_button 30 80 control" >>"$plan"
  echo "$(slot_centre "$slot") 30 80 setup" >>"$plan"
done
RANDOM=7
clicks=$((seconds * 1000 / 700))
for i in $(seq 0 $((clicks - 1))); do
  slot=$((15 + i % 5))
  echo "$(slot_centre "$slot") 30 $((100 + RANDOM % 500)) start" >>"$plan"
  echo "$(slot_centre "$slot") 30 $((100 + RANDOM % 500)) stop" >>"$plan"
done
"$build/click_driver" "$plan" "$scratch/presses.txt"
sleep 1
started=$(grep -c '^start' "$trace_file")
stop_board
underruns=$(awk '$1 == "underruns" { print $2 }' "$trace_file")
printf '{"stall": "%s", "clicks": %d, "sounds_started": %d, "stream_underruns": %d}\n' \
  "$stall" "$clicks" "$started" "${underruns:--1}" >"$results/stall.json"
cat "$results/stall.json"

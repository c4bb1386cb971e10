#!/usr/bin/env bash
# Figure 5: the share of one core the program uses over 20 s with the full
# board shown and no input, then with 20 sounds looping. Writes
# $results/idle.json, a line a round.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
rounds=${BENCH_IDLE_ROUNDS:-3}
seconds=${BENCH_IDLE_SECONDS:-20}
hz=$(getconf CLK_TCK)

share() {  # share PID SECONDS: percent of one core over the next SECONDS
  local before after
  before=$(cpu_ticks "$1")
  sleep "$2"
  after=$(cpu_ticks "$1")
  awk -v t="$((after - before))" -v hz="$hz" -v s="$2" 'BEGIN { print t * 100 / (hz * s) }'
}

start_display "$scratch"
: >"$results/idle.json"
for round in $(seq "$rounds"); do
  copy_board "$media/board" "$scratch/board"
  start_board "$scratch/board" idle
  sleep 2
  idle=$(share "$board_pid" "$seconds")
  plan=$scratch/plan.txt
  : >"$plan"
  for slot in $(seq 0 19); do
    echo "$repeat_button 30 80 control" >>"$plan"
    echo "$(slot_centre "$slot") 30 80 setup" >>"$plan"
  done
  "$build/click_driver" "$plan" "$scratch/presses.txt"
  sleep 2
  playing=$(share "$board_pid" "$seconds")
  started=$(grep -c '^start' "$trace_file")
  stop_board
  printf '{"round": %d, "idle_pct": %.3f, "playing_pct": %.3f, "sounds_started": %d}\n' \
    "$round" "$idle" "$playing" "$started" >>"$results/idle.json"
  echo "round $round: idle $idle %, 20 playing $playing % ($started started)"
done

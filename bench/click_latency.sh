#!/usr/bin/env bash
# Figure 1: from the mouse press (sent through XTest) to the slot's first
# frame leaving the mixer, plus one device buffer, on a board with five
# sounds looping; the board of songs, so every slot plays from its file
# (BENCH_CLICK_BOARD=board for the 5 s sounds). Writes $results/clicks.json.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
clicks=${BENCH_CLICKS:-220}

start_display "$scratch"
copy_board "$media/${BENCH_CLICK_BOARD:-songs}" "$scratch/board"
start_board "$scratch/board" clicks
sleep 1

plan=$scratch/plan.txt
: >"$plan"
# Slots 1-5 loop: the repeat button, then the slot.
for slot in 0 1 2 3 4; do
  echo "$repeat_button 30 120 control" >>"$plan"
  echo "$(slot_centre "$slot") 30 120 setup" >>"$plan"
done
# Then slots 6-20 in turn: a click that starts one, a click that stops it,
# at random moments against the frames and the audio buffers.
RANDOM=11
for i in $(seq 0 $((clicks - 1))); do
  slot=$((5 + i % 15))
  echo "$(slot_centre "$slot") 30 $((40 + RANDOM % 110)) start" >>"$plan"
  echo "$(slot_centre "$slot") 30 $((40 + RANDOM % 110)) stop" >>"$plan"
done
"$build/click_driver" "$plan" "$scratch/presses.txt"
sleep 0.5
stop_board
python3 "$bench_dir/analyse.py" clicks "$scratch/presses.txt" "$trace_file" \
  "${BENCH_CLICK_BOARD:-songs}" >"$results/clicks.json"
cat "$results/clicks.json"
python3 - "$results/clicks.json" <<'PY'
import json, sys
c = json.load(open(sys.argv[1]))
print(f"the audio callback: longest run {c['worst_callback_ms']:.3f} ms over {c['callbacks']} "
      f"buffers (a mix: {c['mix']['median']:.3f} ms median, {c['mix']['max']:.3f} ms at most)")
PY

#!/usr/bin/env bash
# From an OSC message leaving its client (/zarbelle/play N over UDP on
# 127.0.0.1) to the button's first frame leaving the mixer, plus one device
# buffer: the same figure as click_latency.sh gives for a click, on a board
# of its own (slots 1-5 play songs from their files all along, 6-20 are
# 2 s WAVs started and stopped in turn at random moments). Writes
# $results/osc.json.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
messages=${BENCH_OSC_MESSAGES:-220}
# A free UDP port on 127.0.0.1.
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

board=$scratch/board
mkdir -p "$board/se"
: >"$board/se_list.txt"
for i in 0 1 2 3 4; do
  kind=mp3
  options=(-C 128)
  ((i % 2)) && kind=ogg && options=()
  sox -R -D -n -r 44100 -c 2 "${options[@]}" "$board/se/song_$i.$kind" synth 170 pinknoise gain -20
  echo "song_$i.$kind" >>"$board/se_list.txt"
done
for i in $(seq 0 14); do
  sox -R -D -n -r 48000 -c 2 -b 16 "$board/se/short_$i.wav" synth 2 sine 440 gain -6
  echo "short_$i.wav" >>"$board/se_list.txt"
done
printf 'osc.enabled = on\nosc.port = %s\n' "$port" >"$board/zarbelle.txt"

start_display "$scratch"
start_board "$board" osc
sleep 1

plan=$scratch/plan.txt
: >"$plan"
for button in 1 2 3 4 5; do echo "$button 120 setup" >>"$plan"; done
RANDOM=11
for i in $(seq 0 $((messages - 1))); do
  button=$((6 + i % 15))
  echo "$button $((40 + RANDOM % 110)) start" >>"$plan"
  echo "$button $((40 + RANDOM % 110)) stop" >>"$plan"
done
python3 "$bench_dir/osc_driver.py" "$port" "$plan" "$scratch/presses.txt"
sleep 0.5
stop_board
python3 "$bench_dir/analyse.py" clicks "$scratch/presses.txt" "$trace_file" osc >"$results/osc.json"
cat "$results/osc.json"

#!/usr/bin/env bash
# MIDI note to sound: a pad controller on a JACK server of the script's own
# (the dummy driver, 128-frame periods at 48 kHz) sends note ons to the
# board; from the moment the note leaves the controller in a JACK cycle to
# the button's first frame leaving the mixer, plus one device buffer, as in
# click_latency.sh. Slots 1-20 hold 5 s tones; each note starts one and the
# next stops it. Writes $results/midi.json.
#   BENCH_BUILD=build bench/midi_latency.sh   (needs build/tests/midi_pads)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
notes=${BENCH_NOTES:-100}
pads=${BENCH_MIDI_PADS:-$build/tests/midi_pads}

export JACK_DEFAULT_SERVER="zarbelle-bench-$$" JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 128 >"$scratch/jackd.log" 2>&1 &
jack_pid=$!
trap 'kill "$jack_pid" 2>/dev/null; cleanup' EXIT
for _ in $(seq 200); do
  grep -q 'self-connect-mode' "$scratch/jackd.log" 2>/dev/null && break
  sleep 0.05
done

board=$scratch/board
mkdir -p "$board/se"
: >"$board/se_list.txt"
for i in $(seq 1 20); do
  sox -R -D -n -r 48000 -c 2 -b 16 "$board/se/t$i.wav" synth 5 sine $((300 + 20 * i)) gain -6
  echo "t$i.wav" >>"$board/se_list.txt"
done
printf 'midi.system = jack\nmidi.input.1 = pads:out\n' >"$board/zarbelle.txt"

start_display "$scratch"
# Started without launch_timed: only the trace is needed here.
trace_file=$scratch/midi.trace
(cd "$board" && ZARBELLE_TIMING_TRACE="$trace_file" exec "$zarbelle") &
board_pid=$!
for _ in $(seq 1000); do
  grep -q '^first_frame' "$trace_file" 2>/dev/null && break
  sleep 0.01
done
mkfifo "$scratch/pads.in"
"$pads" pads <"$scratch/pads.in" >"$scratch/pads.out" &
exec 7>"$scratch/pads.in"
for _ in $(seq 600); do
  grep -q '^got 144 36 1' "$scratch/pads.out" && break  # the board lit pad 1: it listens
  sleep 0.05
done
RANDOM=11
for i in $(seq 0 $((notes - 1))); do
  note=$((36 + i % 20))
  echo "note $note 100" >&7
  sleep "0.$((40 + RANDOM % 110))"
  echo "note $note 100" >&7
  sleep "0.$((40 + RANDOM % 110))"
done
sleep 0.5
exec 7>&-
stop_board
# The first note on of each pair started its button.
awk '$1 == "sent" && $2 == 144 { n[$3]++; if (n[$3] % 2 == 1) print "press start " $5 }' \
  "$scratch/pads.out" >"$scratch/presses.txt"
python3 "$bench_dir/analyse.py" clicks "$scratch/presses.txt" "$trace_file" midi >"$results/midi.json"
cat "$results/midi.json"

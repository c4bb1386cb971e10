#!/usr/bin/env bash
# A pad controller plays the running board through JACK: a JACK server of
# the test's own (the dummy driver, a server name of its own), the board
# under Xvfb with SDL's disk audio, and a small JACK client (midi_pads) as
# the controller. Note 36 plays button 1 (seen and heard), its pad light is
# read back (loaded, playing), the controller unplugged and plugged in again
# is picked up without a restart, and controller 7 sets the level.
#   midi_pads.sh ZARBELLE MIDI_PADS
set -uo pipefail
zarbelle=$(realpath "$1")
pads=$(realpath "$2")
if ! command -v jackd >/dev/null; then
  echo "SKIP: jackd is not installed (jackd2)"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/zarbelle-midi-XXXXXX)
mkdir -p "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
jack_pid="" pads_pid=""
cleanup() {
  stop_display
  [ -n "${board_pid:-}" ] && kill "$board_pid" 2>/dev/null
  [ -n "$pads_pid" ] && kill "$pads_pid" 2>/dev/null
  [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=../support/e2e_lib.sh
source "$here/../support/e2e_lib.sh"

audio_encoding=signed-integer
audio_bits=16
GREEN='#00FF00' RED='#FF0000'

# The server's name is this run's own: other runs on the machine each have
# theirs, and every client here (the board's, the pads') finds this one.
export JACK_DEFAULT_SERVER="zarbelle-midi-$$-$RANDOM"
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jack_pid=$!
for _ in $(seq 600); do
  grep -q 'JackDummyDriver\|self-connect-mode\|Xrun\|XRun' "$work/jackd.log" 2>/dev/null && break
  kill -0 "$jack_pid" 2>/dev/null || break
  sleep 0.05
done
if ! kill -0 "$jack_pid" 2>/dev/null; then
  echo "SKIP: jackd did not start:" && cat "$work/jackd.log"
  jack_pid=""
  exit 77
fi

# start_pads : the controller's client, fed from a fifo, its output in a file.
start_pads() {
  rm -f "$work/pads.in"
  mkfifo "$work/pads.in"
  : >"$work/pads.out"
  "$pads" pads <"$work/pads.in" >"$work/pads.out" 2>"$work/pads.err" &
  pads_pid=$!
  exec 7>"$work/pads.in"
  waited_for "ready" 1200
}
stop_pads() {
  exec 7>&-
  wait "$pads_pid" 2>/dev/null
  pads_pid=""
}
send() { echo "$*" >&7; }
# waited_for TEXT [TRIES] : a line of the pads' output holds TEXT (50 ms tries).
waited_for() {
  for _ in $(seq "${2:-1200}"); do
    grep -q "$1" "$work/pads.out" && return 0
    sleep 0.05
  done
  echo "  the pads saw:" >&2
  tail -n 30 "$work/pads.out" >&2
  return 1
}
# light_is NOTE VELOCITY : the last light the pad got is that.
light_is() {
  for _ in $(seq 1200); do
    [ "$(grep "^got 144 $1 " "$work/pads.out" | tail -n1)" = "got 144 $1 $2" ] && return 0
    sleep 0.05
  done
  echo "  lights of $1: $(grep "^got 144 $1 " "$work/pads.out" | tr '\n' ' ')" >&2
  return 1
}
heard() {
  local peak
  peak=$(level_peak 0.5)
  awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.005) }' || {
    echo "  peak $peak" >&2
    return 1
  }
}

sounds="$work/sounds"
mkdir -p "$sounds"
sox -R -D -n -r 48000 -c 2 -b 16 "$sounds/long.wav" synth 40 sine 440 gain -3

start_display "$work"
board="$work/board"
make_board "$board" "long.wav"
printf 'midi.system = jack\nmidi.input.1 = pads:out\n' >"$board/zarbelle.txt"
# The board first: it must not inherit the pads' fifo (the pads would never
# see its end), and it finds the controller once that appears.
start_board "$board"
shot start
check "the board runs with button 1 loaded (green)" pixel_is 150 150 "$GREEN"
check "the pads' client starts on the test's server" start_pads
check "pad 36's light: loaded (1, green)" light_is 36 1
check "pad 37's light: empty (0, off)" light_is 37 0

send note 36 100
check "note 36: button 1 drawn playing (red)" pixel_soon 150 150 "$RED"
check "note 36: heard" heard
check "pad 36's light: playing (3, red)" light_is 36 3
send note 36 0
sleep 0.5
check "the pad let go (velocity 0) leaves it playing" pixel_is 150 150 "$RED"
sent_before=$(grep -c '^got' "$work/pads.out")
sleep 2
check "unchanged lights are not sent again" test "$(grep -c '^got' "$work/pads.out")" = "$sent_before"

# peak_settles ABOVE|BELOW LIMIT : the sound's peak gets past the limit
# within a minute (what the device had mixed before the change plays out
# first); the last peak in peak_seen.
peak_settles() {
  for _ in $(seq 120); do
    peak_seen=$(level_peak 0.25)
    if [ "$1" = above ]; then
      awk -v p="${peak_seen:-0}" -v l="$2" 'BEGIN { exit !(p > l) }' && return 0
    else
      awk -v p="${peak_seen:-1}" -v l="$2" 'BEGIN { exit !(p < l) }' && return 0
    fi
  done
  echo "  peak $peak_seen" >&2
  return 1
}
send cc 7 127
check "controller 7 at 127: full level (the sound's own peak, 0.71)" peak_settles above 0.6
send cc 7 32
check "controller 7 at 32: a quarter, far quieter" peak_settles below 0.1
shot level

# Unplugged and plugged in again: the board finds it and lights it anew.
stop_pads
sleep 3
check "the controller back again" start_pads
check "plugged in again: pad 36's light sent anew (playing)" light_is 36 3
send note 36 100
check "plugged in again: note 36 stops button 1 (green)" pixel_soon 150 150 "$GREEN"
check "pad 36's light: loaded again" light_is 36 1
shot end
check "the board still runs" kill -0 "$board_pid"
stop_pads
stop_board
check "Escape ends the board with 0" test "$board_exit" = 0
check "the board kept its input in zarbelle.txt" grep -q '^midi.input.1 = pads:out' "$board/zarbelle.txt"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]

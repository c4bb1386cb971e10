#!/usr/bin/env bash
# A pad controller plays the running board through JACK: a JACK server of
# the test's own (the dummy driver, a server name of its own), the board
# under Xvfb with SDL's disk audio, and a small JACK client (midi_pads) as
# the controller. Note 36 plays button 1 (seen and heard), its pad light is
# read back (loaded, playing), the controller unplugged and plugged in again
# is picked up without a restart, and controller 7 sets the level. Then,
# under a window manager, the learn flow with the mouse binds a note to a
# button (and Escape cancels one), and the JACK server ends and comes back
# under the running board, which says so once and lets none of JACK's own
# messages through.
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
  stop_window_manager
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
# start_jack : the server, once it has started (false if it ended instead);
# its log in $jack_log, a new one each time.
jack_starts=0
start_jack() {
  jack_starts=$((jack_starts + 1))
  jack_log="$work/jackd$jack_starts.log"
  # Realtime, as JACK is run for a show: without it, two busy loops on the
  # check's two cores held the server's cycles back so far that opening a
  # client took over a minute. Where realtime is not allowed the server
  # says so and runs without.
  jackd -R -P 10 -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$jack_log" 2>&1 &
  jack_pid=$!
  for _ in $(seq 600); do
    grep -q 'JackDummyDriver\|self-connect-mode\|Xrun\|XRun' "$jack_log" 2>/dev/null && break
    kill -0 "$jack_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$jack_pid" 2>/dev/null
}
stop_jack() {
  kill "$jack_pid" 2>/dev/null
  wait "$jack_pid" 2>/dev/null
  jack_pid=""
}
if ! start_jack; then
  echo "SKIP: jackd did not start:" && cat "$jack_log"
  jack_pid=""
  exit 77
fi

# start_pads : the controller's client, fed from a fifo, its output in a
# file. A server that has just started may not take clients yet (its log
# says it started before its socket is open): the client, which then ends
# at once, is started again, for a minute at most.
start_pads() {
  local until=$((SECONDS + 60))
  while :; do
    rm -f "$work/pads.in"
    mkfifo "$work/pads.in"
    : >"$work/pads.out"
    "$pads" pads "$@" <"$work/pads.in" >"$work/pads.out" 2>"$work/pads.err" &
    pads_pid=$!
    exec 7>"$work/pads.in"
    while kill -0 "$pads_pid" 2>/dev/null; do
      grep -q "ready" "$work/pads.out" && return 0
      [ "$SECONDS" -ge "$until" ] && break
      sleep 0.05
    done
    grep -q "ready" "$work/pads.out" && return 0
    kill "$pads_pid" 2>/dev/null # ended, or still not ready after a minute
    stop_pads
    if [ "$SECONDS" -ge "$until" ]; then
      echo "  the pads' client did not start:" >&2
      tail -n 5 "$work/pads.err" >&2
      return 1
    fi
    sleep 0.2
  done
}
stop_pads() {
  exec 7>&-
  wait "$pads_pid" 2>/dev/null
  pads_pid=""
  { echo "-- pads' client ended $EPOCHREALTIME"; cat "$work/pads.out"; } >>"$work/pads.history"
}
send() { echo "$*" >&7; }
# light_is NOTE VELOCITY : the last light the pad got is that.
light_is() {
  for _ in $(seq 1200); do
    [ "$(grep "^got 144 $1 " "$work/pads.out" | tail -n1)" = "got 144 $1 $2" ] && return 0
    sleep 0.05
  done
  echo "  lights of $1: $(grep "^got 144 $1 " "$work/pads.out" | tr '\n' ' ')" >&2
  # Whether the board plays button 1 (pad 36's) now, as drawn and heard: a
  # light that says so may be right.
  shot "light_$1_$2"
  echo "  button 1 is drawn $(pixel 150 150); the board's peak in half a second: $(level_peak 0.5)" >&2
  echo "  what the pads' clients sent and got before, each started anew:" >&2
  grep -v "^got 176" "$work/pads.history" 2>/dev/null | tail -n 40 | sed 's/^/    /' >&2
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
# Long enough to play on through every check of button 1, however slowly
# a busy machine runs them.
sox -R -D -n -r 48000 -c 2 -b 16 "$sounds/long.wav" synth 150 sine 440 gain -3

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

# MIDI_REPLUG_ROUNDS=N (tests/reliability/midi_replugs.sh): the controller
# unplugged and plugged in again N times over, its lights two seconds
# after its pads, and nothing else.
if [ -n "${MIDI_REPLUG_ROUNDS:-}" ]; then
  for round in $(seq "$MIDI_REPLUG_ROUNDS"); do
    stop_pads
    check "replug $round: plugged in, its lights later" start_pads lights-later
    check "replug $round: pad 36's light sent (loaded)" light_is 36 1
  done
  stop_pads
  stop_board
  [ "$failures" -eq 0 ] || sed 's/^/  the board: /' "$work/board.err" >&2
  echo "$((checks - failures)) passed, $failures failed"
  [ "$failures" -eq 0 ]
  exit
fi

send note 36 100
check "note 36: button 1 drawn playing (red)" pixel_soon 150 150 "$RED"
check "note 36: heard" heard
check "pad 36's light: playing (3, red)" light_is 36 3
send note 36 0
sleep 0.5
check "the pad let go (velocity 0) leaves it playing" pixel_is 150 150 "$RED"
# Once the lights of the join have gone again (a second and three seconds
# after it), nothing more while nothing changes.
sleep 4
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
# The board's output to the pad may be joined before its input is: a note
# the JACK server passes on before the input's connection is made reaches
# no one. While button 1 still plays and the pad still reads it playing,
# the note was lost, and is pressed again (a note that arrives toggles).
stop_on_pad() {
  for _ in 1 2 3 4 5; do
    send note 36 100
    pixel_within 10 150 150 "$GREEN" 2>/dev/null && return 0
    [ "$(grep "^got 144 36 " "$work/pads.out" | tail -n1)" = "got 144 36 3" ] || break
  done
  pixel_is 150 150 "$GREEN"
}
check "plugged in again: note 36 stops button 1 (green)" stop_on_pad
check "pad 36's light: loaded again" light_is 36 1
# Unplugged and plugged in again at once, most likely between two of the
# board's looks at the ports: the port is there at each look, under its
# name, but joined to nothing; the board joins it again.
stop_pads
check "plugged in again at once" start_pads
check "at once: pad 36's light sent anew (loaded)" light_is 36 1
send note 36 100
check "at once: note 36 plays button 1 (red)" pixel_within 30 150 150 "$RED"
send note 36 100
check "at once: and stops it (green)" pixel_within 30 150 150 "$GREEN"
check "at once: pad 36's light: loaded again" light_is 36 1
# Plugged in again with its lights' port coming two seconds after its
# pads': the board, joined to the pads already, joins the lights as they
# appear and lights them anew.
stop_pads
check "plugged in, its lights later" start_pads lights-later
check "lights later: pad 36's light sent once they are there (loaded)" light_is 36 1
shot end
check "the board still runs" kill -0 "$board_pid"
stop_pads
stop_board
check "Escape ends the board with 0" test "$board_exit" = 0
check "the board kept its input in zarbelle.txt" grep -q '^midi.input.1 = pads:out' "$board/zarbelle.txt"

# ---- learning with the mouse, under a window manager ----------------------
# A display of its own with room for the decorated window; every place
# below is the board's own, moved to where the window manager put it.
stop_display
mkdir -p "$work/learn"
start_display "$work/learn" 1600x1000
start_window_manager "$work/learn" || fail "the window manager did not start"
board_placed=1
BLUE='#0000FF' MAGENTA='#FF00FF' TEAL='#007F7F'
at() { echo $((board_x + $1)) $((board_y + $2)); }
pixel_at() { pixel $(at "$1" "$2"); }
seen_soon() { pixel_soon $(at "$1" "$2") "$3"; }
seen_is() { pixel_is $(at "$1" "$2") "$3"; }
click_board() { click_at $(at "$1" "$2"); }
# The learn banner across the bottom (blue): asking for a click it reaches
# over slot 17 (board x 340), asking for a pad it is narrower and leaves
# slot 17's magenta there; both cover slot 19 (x 640).
WIDE_X=340 MIDDLE_X=640 BANNER_Y=663
# learn_button_y : the board's y of the panel's 「学習」 button (green), the
# first green in the MIDI column at x 700, or nothing.
learn_button_y() {
  local x y
  read -r x y <<<"$(at 700 130)"
  convert "$last_shot" -crop "1x560+$x+$y" -depth 8 txt:- |
    awk -F'[,:]' '/#00FF00/ { print $2 + 130; exit }'
}
# open_learning : the panel opened at its control, 「学習」 clicked; true
# once the board asks for a button.
open_learning() {
  click_board 1100 309
  seen_soon 300 80 "$TEAL" || return 1
  local y
  y=$(learn_button_y)
  [ -n "$y" ] || {
    echo "  no 学習 button found in the panel" >&2
    return 1
  }
  click_board 765 $((y + 10))
  seen_soon $WIDE_X $BANNER_Y "$BLUE"
}

printf 'long.wav\nlong.wav\nlong.wav\n' >"$board/se_list.txt"
exec 8>&2 2>"$work/board.err"
start_board "$board"
exec 2>&8 8>&-
check "learn: the board is placed by the window manager ($board_x,$board_y)" \
  test "$board_x$board_y" != 00
check "learn: buttons 1-3 loaded (green)" seen_is 350 150 "$GREEN"
check "learn: the pads' client starts" start_pads
check "learn: the board lights the pads" light_is 37 1
check "learn: the panel, then 「学習」, asks for a button" open_learning
shot learn_choosing
click_board 350 150
check "learn: a click on button 2 asks for a pad (the narrower banner)" \
  seen_soon $WIDE_X $BANNER_Y "$MAGENTA"
shot learn_waiting
check "learn: 「パッドを押してください」 is shown" seen_is $MIDDLE_X $BANNER_Y "$BLUE"
check "learn: button 2 is marked" seen_is 225 100 "$BLUE"
check "learn: the click did not play button 2" seen_is 350 150 "$GREEN"
# Note 60 means nothing by default (36..55 are the page's buttons).
send note 60 100
check "learn: note 60 binds it, the banner goes" seen_soon $MIDDLE_X $BANNER_Y "$MAGENTA"
check "learn: the learning note did not play it" seen_is 350 150 "$GREEN"
bound_soon() {
  for _ in $(seq 600); do
    grep -qx "$1" "$board/zarbelle.txt" && return 0
    sleep 0.1
  done
  echo "  zarbelle.txt: $(tr '\n' '|' <"$board/zarbelle.txt")" >&2
  return 1
}
check "learn: zarbelle.txt holds the binding" bound_soon 'midi.bind.1 = note 1 60 button 2'
xdotool mousemove $(at 640 760)
send note 60 100
check "learn: note 60 now plays button 2 (red)" seen_soon 350 150 "$RED"
check "learn: and button 1 stays (green)" seen_is 150 150 "$GREEN"
check "learn: button 2 heard" heard
check "learn: pad 60's light is button 2's (playing)" light_is 60 3

# Escape while the board waits for a pad: nothing is bound, and the board
# runs on.
check "escape: learning again" open_learning
click_board 550 150
check "escape: button 3 chosen" seen_soon $WIDE_X $BANNER_Y "$MAGENTA"
xdotool key Escape
check "escape: the banner goes" seen_soon $MIDDLE_X $BANNER_Y "$MAGENTA"
check "escape: and the board runs on" kill -0 "$board_pid"
send note 61 100
# Note 60 after it stops button 2: once that is drawn, note 61 was read.
send note 60 100
check "escape: note 60 still stops button 2" seen_soon 350 150 "$GREEN"
check "escape: note 61, bound to nothing, plays nothing" seen_is 550 150 "$GREEN"

# The JACK server ends under the running board and comes back.
stop_pads
stop_jack
noted_soon() {
  for _ in $(seq 600); do
    grep -q 'no JACK server runs' "$work/board.err" && return 0
    sleep 0.1
  done
  return 1
}
check "no server: the board says so" noted_soon
check "no server: the board runs on" kill -0 "$board_pid"
check "the JACK server starts again" start_jack
check "the controller on the new server" start_pads
check "the board finds it there: pad 36's light (loaded)" light_is 36 1
check "and pad 60's (button 2, loaded)" light_is 60 1
send note 60 100
check "note 60 plays button 2 again" seen_soon 350 150 "$RED"
check "the board said it once" test "$(grep -c 'no JACK server runs' "$work/board.err")" = 1
check "and let none of JACK's own messages through" \
  test -z "$(grep -iE 'jack|cannot connect' "$work/board.err" | grep -v 'no JACK server runs')"
stop_pads
stop_board
check "learn: Escape ends the board with 0" test "$board_exit" = 0
check "learn: one binding kept" test "$(grep -c '^midi.bind' "$board/zarbelle.txt")" = 1
[ "$failures" -eq 0 ] || sed 's/^/  the board: /' "$work/board.err" >&2

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]

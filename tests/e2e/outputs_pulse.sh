#!/usr/bin/env bash
# The board's outputs through a real sound server: a PulseAudio daemon of
# this check's own (its socket in the check's folder) with three null
# sinks, "main", "alt" and "cue", each sink's monitor recorded with parec.
# The board plays on main and previews on cue; the main output is switched
# to alt in the settings panel with the mouse while the show plays; alt is
# pulled away (its module unloaded) and the whole daemon killed, then each
# comes back. Checked: what each sink heard (the show going on, never from
# its start again, after a switch or a return; previews on cue only;
# nothing of the show on cue, nothing of a preview on main or alt), that
# the board kept drawing and said it had no output, and that a sound
# started meanwhile ended, not before its length. Every wait is for
# something heard or drawn, with a bound of tens of seconds; how long the
# returns took is printed, not judged.
#   outputs_pulse.sh ZARBELLE [SHOTS_FOLDER]
# Exits with 77 (skipped) when the sound server or its tools are missing.
set -uo pipefail
zarbelle=$(realpath "$1")
keep_shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
for tool in pulseaudio parec pactl sox python3 Xvfb xdotool import convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (tools/install_deps.sh test installs it)"
    exit 77
  fi
done
tones="python3 $here/monitor_tones.py"
work=$(mktemp -d /tmp/zarbelle-outputs-XXXXXX)
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
board_pid=""

cleanup() {
  [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null
  # What the board and the server said, beside the screenshots.
  [ -n "$keep_shots" ] && cp "$work/board.log" "$work/pulse/log" "$keep_shots/" 2>/dev/null
  stop_recorders
  stop_pulse
  stop_window_manager
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
# shellcheck source=../support/e2e_lib.sh
source "$here/../support/e2e_lib.sh"

# ---- the sound server ------------------------------------------------------
# shellcheck source=../support/pulse_sinks.sh
source "$here/../support/pulse_sinks.sh"
pulse_sinks main main alt cue

# The sounds: the show's sound steps its pitch every second, so that the
# pitch heard tells how far it has played.
SHOW_STEPS=120 STEP_SECONDS=1
show_freq() { echo $((300 + 12 * $1)); }
show_freqs=$(for k in $(seq 0 $((SHOW_STEPS - 1))); do show_freq "$k"; done)
PREVIEW_FREQ=2000 SHORT_FREQ=2600
# The main output row's right arrow in the settings panel, in the board's pixels.
MAIN_NEXT_X=594 MAIN_NEXT_Y=339
sounds=$work/sounds
mkdir -p "$sounds" "$work/steps"
# Three digits to a step's name, so that the steps join in their order.
for k in $(seq 0 $((SHOW_STEPS - 1))); do
  sox -R -D -n -r 48000 -c 2 -b 16 "$work/steps/$(printf %03d "$k").wav" \
    synth "$STEP_SECONDS" sine "$(show_freq "$k")" gain -3
done
sox "$work"/steps/*.wav "$sounds/show.wav"
sox -R -D -n -r 48000 -c 2 -b 16 "$sounds/preview.wav" synth 20 sine "$PREVIEW_FREQ" gain -3
sox -R -D -n -r 48000 -c 2 -b 16 "$sounds/short.wav" synth 3 sine "$SHORT_FREQ" gain -3

# level SINK FROM TO FREQ : the frequency's amplitude on the sink's take.
level() { $tones levels "$(raw_of "$1")" "$2" "$3" "$4" | awk '{ print $2 }'; }
# wait_heard SINK FREQ : until the last 0.3 s of the sink's monitor holds
# the tone (a minute at most).
HEARD=0.01 QUIET=0.002
wait_heard() {
  local end amount
  for _ in $(seq 600); do
    end=$(frames_of "$1")
    amount=$(level "$1" $((end - 14400)) "$end" "$2")
    above "$amount" "$HEARD" && return 0
    sleep 0.1
  done
  return 1
}
wait_quiet() {
  local end amount
  for _ in $(seq 600); do
    end=$(frames_of "$1")
    amount=$(level "$1" $((end - 14400)) "$end" "$2")
    above "$amount" "$QUIET" || return 0
    sleep 0.1
  done
  return 1
}
# wait_show SINK : until the sink's last 0.4 s holds one of the show's tones.
wait_show() {
  local end loudest
  for _ in $(seq 600); do
    end=$(frames_of "$1")
    # shellcheck disable=SC2086
    loudest=$($tones loudest "$(raw_of "$1")" $((end - 19200)) "$end" $show_freqs)
    above "${loudest#* }" "$HEARD" && return 0
    sleep 0.1
  done
  return 1
}
wait_show_quiet() {
  local end loudest
  for _ in $(seq 600); do
    end=$(frames_of "$1")
    # shellcheck disable=SC2086
    loudest=$($tones loudest "$(raw_of "$1")" $((end - 19200)) "$end" $show_freqs)
    above "${loudest#* }" "$QUIET" || return 0
    sleep 0.1
  done
  return 1
}
# The step of the show heard in the sink's last 0.4 s against the one due
# by the clock since it started: "heard due". Read from the first window
# that holds the show (a minute at most): a gap of a loaded machine is no
# place of the show's.
show_place() {
  local end loudest freq now
  for _ in $(seq 600); do
    end=$(frames_of "$1")
    # shellcheck disable=SC2086
    loudest=$($tones loudest "$(raw_of "$1")" $((end - 19200)) "$end" $show_freqs)
    above "${loudest#* }" "$HEARD" && break
    sleep 0.1
  done
  freq=${loudest% *}
  above "${loudest#* }" "$HEARD" || freq=-1000
  now=$($tones time "$(stamps_of "$1")" "$end")
  awk -v f="$freq" -v now="$now" -v start="$show_started" -v step="$STEP_SECONDS" \
    'BEGIN { printf "%d %d", (f - 300) / 12, (now - 0.2 - start) / step }'
}
# went_on "HEARD DUE" : the show went on from where it would be by then: it
# did not start again, it is not ahead of the clock (a step of leeway for
# the window heard), and the change just made put it no further behind
# than it was at the last place heard, give or take two steps (the window
# heard, and the short underruns of a loaded machine meanwhile, which are
# not made up; a device that stalled as it started or went away is). How
# far a loaded machine's underruns left it behind in all is printed.
behind_before=0
went_on() {
  local heard=${1% *} due=${1#* }
  [ "$heard" -le $((due + 1)) ] && [ "$heard" -ge $((due - 2 - behind_before)) ] &&
    { [ "$due" -lt 4 ] || [ "$heard" -ge 2 ]; }
}
# The loudest of the show's tones (or of the given ones) over all of the
# sink's take, half a second at a time.
worst_on() {
  local sink=$1
  shift
  # shellcheck disable=SC2086
  $tones worst "$(raw_of "$sink")" 24000 ${*:-$show_freqs}
}
show_on_cue() { worst_on cue; }
# heard_since SINK SINCE : seconds from SINCE (wall clock) to the first
# window of the sink's take that holds the show; when that is the take's
# first window, the show was back before the recording began, and the
# figure is only a bound.
heard_since() {
  local onset began
  # shellcheck disable=SC2086
  onset=$($tones onset "$(raw_of "$1")" "$(stamps_of "$1")" 4800 "$HEARD" $show_freqs)
  began=$($tones time "$(stamps_of "$1")" 0)
  awk -v a="$onset" -v b="$2" -v r="$began" 'BEGIN {
    printf "%.2f s", a - b
    if (a - r < 0.1) printf " at most (heard from the recording'"'"'s first frame)"
  }'
}
now_s() { awk -v now="$EPOCHREALTIME" 'BEGIN { printf "%.3f", now }'; }

slot_x() { echo $(((($1 - 1) % 5) * 200 + 115)); }
slot_y() { echo $(((($1 - 1) / 5) * 173 + 101)); }
click_slot() { click_at "$(slot_x "$1")" "$(slot_y "$1")" "${2:-1}"; }
ctrl_click_slot() { ctrl_click_at "$(slot_x "$1")" "$(slot_y "$1")"; }
GREEN='#00FF00' RED='#FF0000' BLUE='#0000FF' PREVIEW='#FFAA00' NO_OUTPUT='#DC0000'
# The band across the top while there is no output; a slot's preview band.
no_output_shown() { shot band && pixel_is 640 4 "$NO_OUTPUT"; }
output_shown() { shot band && ! pixel_is 640 4 "$NO_OUTPUT"; }
preview_shown() { shot preview && pixel_is "$(slot_x "$1")" $(($(slot_y "$1") + 66)) "$PREVIEW"; }
preview_gone() { shot preview && ! pixel_is "$(slot_x "$1")" $(($(slot_y "$1") + 66)) "$PREVIEW"; }
within() {  # within SECONDS COMMAND... : until the command holds
  local bound=$1
  shift
  local until=$(($(now_ms) + bound * 1000))
  while [ "$(now_ms)" -lt "$until" ]; do
    "$@" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
# The frame loop runs: the hover halo follows the mouse from slot 9 to 10.
keeps_drawing() {
  xdotool mousemove "$(slot_x 9)" "$(slot_y 9)"
  within 30 eval 'shot hover && pixel_is 625 275 "$BLUE"' || return 1
  xdotool mousemove "$(slot_x 10)" "$(slot_y 10)"
  within 30 eval 'shot hover && pixel_is 825 275 "$BLUE" && ! pixel_is 625 275 "$BLUE"'
}
keep_shot() { [ -n "$keep_shots" ] && cp "$work/$1.png" "$keep_shots/$2.png"; return 0; }

start_pulse || exit 1
record main
record alt
record cue
start_display "$work"
start_window_manager "$work" || {
  echo "FAIL: the window manager did not start" >&2
  exit 1
}
board_placed=1

board=$work/board
make_board "$board" "show.wav" "preview.wav" "short.wav"
printf 'output.main = main\noutput.cue = cue\n' >"$board/zarbelle.txt"
(cd "$board" && SDL_AUDIODRIVER=pulseaudio GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 \
  HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" exec "$zarbelle" 2>"$work/board.log") &
board_pid=$!
await_board 200 || exit 1
# The slots' places, from the window's own place on the screen.
slot_x() { echo $((board_x + ((($1 - 1) % 5) * 200 + 115))); }
slot_y() { echo $((board_y + ((($1 - 1) / 5) * 173 + 101))); }
no_output_shown() { shot band && pixel_is $((board_x + 640)) $((board_y + 4)) "$NO_OUTPUT"; }
output_shown() { shot band && ! pixel_is $((board_x + 640)) $((board_y + 4)) "$NO_OUTPUT"; }
keeps_drawing() {
  local left=$((board_x + 625)) right=$((board_x + 825)) y=$((board_y + 275))
  xdotool mousemove "$(slot_x 9)" "$(slot_y 9)"
  within 30 eval 'shot hover && pixel_is $left $y "$BLUE"' || return 1
  xdotool mousemove "$(slot_x 10)" "$(slot_y 10)"
  within 30 eval 'shot hover && pixel_is $right $y "$BLUE" && ! pixel_is $left $y "$BLUE"'
}
# The place a sink's show is heard at, checked and said.
show_went_on() {  # show_went_on SINK WHAT
  local place
  place=$(show_place "$1")
  echo "  $2: step heard/due $place"
  check "$2: the show went on from where it would be" went_on "$place"
  local heard=${place% *} due=${place#* }
  behind_before=$((due > heard ? due - heard : 0))
}
seconds_since() { awk -v a="$(now_s)" -v b="$1" 'BEGIN { printf "%.2f", a - b }'; }
check "no mark while the main output plays" within 30 output_shown

# ---- the show on main, a preview on cue ----------------------------------
click_slot 1
show_started=$(now_s)
check "the show is heard on main" wait_show main
ctrl_click_slot 2
check "Ctrl+click previews: heard on cue" wait_heard cue "$PREVIEW_FREQ"
check "the previewed slot shows its band" within 30 preview_shown 2
keep_shot preview outputs_preview
ctrl_click_slot 2
check "a second Ctrl+click stops the preview" wait_quiet cue "$PREVIEW_FREQ"
check "its band goes" within 30 preview_gone 2
show_went_on main "after the preview"
click_slot 2 2
check "a middle click previews too" wait_heard cue "$PREVIEW_FREQ"
click_at $((board_x + 1100)) $((board_y + 657))
check "stop all stops the preview" wait_quiet cue "$PREVIEW_FREQ"
check "and the show" wait_show_quiet main
# The show again, from its start.
click_slot 1
show_started=$(now_s) behind_before=0
check "the show plays again after stop all" wait_show main
check "a button started again shows that it plays" within 30 eval 'shot s && pixel_is $(slot_x 1) $(slot_y 1) "$RED"'

# ---- the main output switched with the mouse while the show plays ---------
xdotool windowfocus --sync "$board_window" 2>/dev/null || true
xdotool key F2
# The main output's row: a click on its right arrow takes the next device
# ("main", then "alt" in the server's order).
check "the settings panel opens" within 30 eval 'shot panel && pixel_is $((board_x + 900)) $((board_y + 60)) "#007F7F"'
click_at $((board_x + MAIN_NEXT_X)) $((board_y + MAIN_NEXT_Y))
switch_asked=$(now_s)
check "the show is heard on alt" wait_show alt
echo "  heard on alt $(seconds_since "$switch_asked") s after the click"
shot panel
keep_shot panel outputs_panel
check "and no longer on main" wait_show_quiet main
show_went_on alt "after the switch"
xdotool key Escape
check "the panel closes" within 30 eval 'shot closed && ! pixel_is $((board_x + 900)) $((board_y + 60)) "#007F7F"'
check "the choice is kept by name" grep -q '^output.main = alt$' "$board/zarbelle.txt"

# ---- the chosen output pulled away: the default stands in ---------------
alt_module=$(pactl list short modules | awk '/sink_name=alt/ { print $1 }')
pactl unload-module "$alt_module"
gone_at=$(now_s)
check "the chosen output gone: the show goes on on the default (main)" wait_show main
echo "  heard on main $(seconds_since "$gone_at") s after alt went"
show_went_on main "on the default"
check "no mark while the default stands in" within 30 output_shown
pactl load-module $(sink_line alt) >/dev/null
back_asked=$(now_s)
record alt
check "the show is heard on alt again" wait_show alt
echo "  heard again on alt $(heard_since alt "$back_asked") after the sink came back"
show_went_on alt "after the sink's return"
check "and it leaves the default" wait_show_quiet main

# ---- the whole sound server killed and started again ----------------------
stop_recorders
stop_pulse
check "no output after the server went: the band" within 30 no_output_shown
keep_shot band outputs_no_output
check "the board keeps drawing without a server" keeps_drawing
click_slot 3
short_started=$(now_s)
check "a sound started meanwhile plays (red)" within 30 eval 'shot s && pixel_is $(slot_x 3) $(slot_y 3) "$RED"'
within 60 eval 'shot s && pixel_is $(slot_x 3) $(slot_y 3) "$GREEN"'
short_took=$(seconds_since "$short_started")
echo "  the 3 s sound started without an output ended after ${short_took} s"
check "it ends by itself, not before its 3 s" above "$short_took" 2.9
start_pulse || exit 1
back_asked=$(now_s)
record alt
check "the show is heard again after the server's restart" wait_show alt
echo "  RESTART: heard again on alt $(heard_since alt "$back_asked") after the server answered"
record cue
record main
check "the band goes" within 30 output_shown
show_went_on alt "after the server's restart"
ctrl_click_slot 2
check "previews work again on the new cue" wait_heard cue "$PREVIEW_FREQ"

# ---- nothing on the wrong sink ---------------------------------------------
stop_recorders
for take_cue in $(seq "${take[cue]}"); do
  take[cue]=$take_cue
  worst=$(show_on_cue)
  echo "  loudest show tone on cue (take $take_cue): $worst"
  check "nothing of the show on cue (take $take_cue)" eval '! above "$worst" "$QUIET"'
done
for sink in main alt; do
  last=${take[$sink]}
  for n in $(seq "$last"); do
    take[$sink]=$n
    worst=$(worst_on "$sink" "$PREVIEW_FREQ")
    echo "  loudest preview tone on $sink (take $n): $worst"
    check "no preview on $sink (take $n)" eval '! above "$worst" "$QUIET"'
  done
done

worst=$(worst_on main)
echo "  loudest show tone on main after the switch (last take): $worst"
check "the show stays off main once it is on alt" eval '! above "$worst" "$QUIET"'

stop_board
check "the board ends cleanly" [ "${board_exit:-1}" = 0 ]
board_pid=""
echo "outputs: $checks checks, $failures failed"
[ "$failures" -eq 0 ]

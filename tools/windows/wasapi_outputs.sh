#!/usr/bin/env bash
# The Windows program's outputs chosen by name, as a user meets them under
# Wine: zarbelle.exe plays through SDL's WASAPI driver, which Wine's audio
# driver hands to a PulseAudio daemon of this check's own (its socket and
# runtime folder in the check's folder) with four null sinks: "speakers"
# (the default), "main", "alt" and "cue", each sink's monitor recorded
# with parec. WASAPI names each sink by its description, and lists Wine's
# own "PulseAudio" (the server's default) beside them. Checked: with
# zarbelle.txt naming the main and cue outputs so, a click is heard on
# main only and a preview on cue only; the main output switched to alt with the mouse in the settings
# panel moves the sound there; the choice is kept in zarbelle.txt and alt
# is played on again after a restart. Every wait is for something heard,
# drawn or written, with a bound of tens of seconds.
#   wasapi_outputs.sh BUILD_FOLDER [SHOTS_FOLDER]
# BUILD_FOLDER holds zarbelle.exe and its Wine prefix (wine/), as
# tools/windows/test.sh makes them. Exits with 77 (skipped) when the sound
# server, its tools or Wine's PulseAudio driver are missing.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "$1")
keep_shots=${2:-}
prefix=$build/wine
wine_run=$root/tools/windows/wine_run.sh
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
for tool in pulseaudio parec pactl sox python3 wine Xvfb xdotool import; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (tools/install_deps.sh test installs it)"
    exit 77
  fi
done
# Wine's PulseAudio driver: its Windows half and its Unix half.
wine_has() {  # wine_has KIND FILE : a file of Wine's own libraries
  local candidate
  for candidate in /usr/lib/*/wine/*-"$1"/"$2" /usr/lib/wine/*-"$1"/"$2" \
    /usr/local/lib/wine/*-"$1"/"$2" /opt/wine*/lib*/wine/*-"$1"/"$2"; do
    [ -e "$candidate" ] && return 0
  done
  return 1
}
if ! wine_has windows winepulse.drv || ! wine_has unix winepulse.so; then
  echo "SKIP: Wine's PulseAudio driver (winepulse.drv and winepulse.so, Debian's libwine) is not installed"
  exit 77
fi
tones="python3 $root/tests/e2e/monitor_tones.py"
work=$(mktemp -d /tmp/zarbelle-wasapi-XXXXXX)
board_pid=""
started=$(date +%s)

cleanup() {
  [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null
  [ -n "$keep_shots" ] && cp "$work"/*.png "$work/board.log" "$keep_shots/" 2>/dev/null
  wineserver -k 2>/dev/null
  stop_recorders
  stop_pulse
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
# shellcheck source=../../tests/support/e2e_lib.sh
source "$root/tests/support/e2e_lib.sh"

# ---- the sound server ------------------------------------------------------
# shellcheck source=../../tests/support/pulse_sinks.sh
source "$root/tests/support/pulse_sinks.sh"
sinks="speakers main alt cue"
# shellcheck disable=SC2086
pulse_sinks speakers $sinks
start_pulse || exit 1
for sink in $sinks; do record "$sink"; done

# level SINK FREQ : the frequency's amplitude over the sink's last 0.3 s.
level() {
  local end
  end=$($tones frames "$(stamps_of "$1")")
  $tones levels "$(raw_of "$1")" $((end - 14400)) "$end" "$2" | awk '{ print $2 }'
}
HEARD=0.01 QUIET=0.002
# wait_heard SINK FREQ : until the sink's last 0.3 s holds the tone (a
# minute at most); its level is then in $heard_level.
wait_heard() {
  for _ in $(seq 600); do
    heard_level=$(level "$1" "$2")
    above "$heard_level" "$HEARD" && return 0
    sleep 0.1
  done
  return 1
}
wait_quiet() {
  for _ in $(seq 600); do
    above "$(level "$1" "$2")" "$QUIET" || return 0
    sleep 0.1
  done
  return 1
}
# heard_only SINK FREQ : heard on SINK, and on no other sink: quiet there
# at once, or (the tail of a sink just left) within twenty seconds, while
# it still sounds on SINK. The levels are said as it is first heard.
heard_only() {
  wait_heard "$1" "$2" || return 1
  local others="" other amount
  for other in $sinks; do
    [ "$other" = "$1" ] && continue
    amount=$(level "$other" "$2")
    others="$others $other $amount"
  done
  echo "  $2 Hz: $1 $heard_level,$others"
  for other in $sinks; do
    [ "$other" = "$1" ] && continue
    for _ in $(seq 200); do
      above "$(level "$other" "$2")" "$QUIET" || continue 2
      sleep 0.1
    done
    echo "  $2 Hz still on $other" >&2
    return 1
  done
  wait_heard "$1" "$2"
}
# The loudest the tone was on the sink over all of its recording, a tenth
# of a second at a time.
worst_on() { $tones worst "$(raw_of "$1")" 4800 "$2"; }

SHOW_FREQ=440 PREVIEW_FREQ=2000
sounds=$work/sounds
mkdir -p "$sounds"
sox -R -D -n -r 48000 -c 2 -b 16 "$sounds/show.wav" synth 120 sine "$SHOW_FREQ" gain -3
sox -R -D -n -r 48000 -c 2 -b 16 "$sounds/preview.wav" synth 60 sine "$PREVIEW_FREQ" gain -3

start_display "$work"
if [ ! -s "$work/displayfd" ]; then
  echo "FAIL: Xvfb named no display" >&2
  exit 1
fi
export board_placed=1
board=$work/board
make_board "$board" "show.wav" "preview.wav"
# The names WASAPI gives the sinks under Wine: their descriptions.
printf 'output.main = main\r\noutput.cue = cue\r\n' >"$board/zarbelle.txt"
log=$work/board.log
# What the board said, its lines as Windows ends them (CR LF) made plain.
said_lines() { tr -d '\r' <"$log"; }
run_board() {
  : >"$log"
  # HOME stays the user's: Wine links the prefix's folders to it when it
  # makes the prefix, and a dialog looks through them.
  (cd "$board" && SDL_AUDIODRIVER=wasapi exec "$wine_run" "$prefix" "$build/zarbelle.exe" \
    2>"$log") &
  board_pid=$!
  await_board 200 || return 1
  slot_x() { echo $((board_x + ((($1 - 1) % 5) * 200 + 115))); }
  slot_y() { echo $((board_y + ((($1 - 1) / 5) * 173 + 101))); }
}
# plays_on NAME : the board says its main output plays on NAME (a minute at
# most).
plays_on() {
  for _ in $(seq 600); do
    [ "$(said_lines | grep 'the main output plays on' | tail -n1)" = "zarbelle: the main output plays on \"$1\"" ] &&
      return 0
    sleep 0.1
  done
  return 1
}
said() { said_lines | grep '^zarbelle: .*output' | sed 's/^/  board: /'; }
within() {  # within SECONDS COMMAND... : until the command holds
  local until=$(($(now_ms) + $1 * 1000))
  shift
  while [ "$(now_ms)" -lt "$until" ]; do
    "$@" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
ctrl_click_slot() { ctrl_click_at "$(slot_x "$1")" "$(slot_y "$1")"; }
# The main output row's right arrow in the settings panel; the panel's own
# colour, to know it is open.
MAIN_NEXT_X=594 MAIN_NEXT_Y=339 PANEL='#007F7F'

# ---- the outputs named in zarbelle.txt ---------------------------------------
run_board || exit 1
check "the main output plays on the WASAPI device named \"main\"" plays_on main
check "the cue output plays on \"cue\"" \
  eval 'said_lines | grep -q "^zarbelle: the cue output plays on \"cue\"$"'
said
click_at "$(slot_x 1)" "$(slot_y 1)"
check "a click is heard on main, on no other sink" heard_only main "$SHOW_FREQ"
ctrl_click_slot 2
check "a preview is heard on cue, on no other sink" heard_only cue "$PREVIEW_FREQ"
ctrl_click_slot 2
check "a second Ctrl+click stops it" wait_quiet cue "$PREVIEW_FREQ"

# ---- the main output switched to alt with the mouse, the show playing ------
# On its way to alt the panel's arrow may pass any device (Wine's own
# "PulseAudio", which is the server's default, too): what the sinks hear
# meanwhile is a take of its own, not judged as a whole.
for sink in $sinks; do record "$sink"; done
xdotool windowfocus --sync "$board_window" 2>/dev/null || true
xdotool key F2
panel_closed() { shot closed && ! pixel_is $((board_x + 900)) $((board_y + 60)) "$PANEL"; }
check "the settings panel opens" pixel_within 30 $((board_x + 900)) $((board_y + 60)) "$PANEL"
# The devices in the order WASAPI lists them: a click on the arrow takes
# the next one, until the board plays on alt (the list has six items at
# the most: the default, Wine's "PulseAudio" and the four sinks).
said_count() { said_lines | grep -c 'the main output plays on'; }
for _ in 1 2 3 4 5 6; do
  before=$(said_count)
  click_at $((board_x + MAIN_NEXT_X)) $((board_y + MAIN_NEXT_Y))
  for _ in $(seq 150); do
    [ "$(said_count)" -gt "$before" ] && break
    sleep 0.1
  done
  [ "$(said_lines | grep 'the main output plays on' | tail -n1)" = 'zarbelle: the main output plays on "alt"' ] && break
done
check "the panel's arrow chooses alt" plays_on alt
said
shot panel
cp "$work/panel.png" "$build/windows_outputs_panel.png"
check "the show is heard on alt, on no other sink" heard_only alt "$SHOW_FREQ"
xdotool key Escape
check "the panel closes" within 30 panel_closed
stop_board
check "Escape ends with 0" test "$board_exit" = 0
board_pid=""
kept() { tr -d '\r' <"$board/zarbelle.txt" | grep -qx "output.main = $1"; }
check "the choice is kept by name" kept alt
for sink in $sinks; do record "$sink"; done

# ---- the kept choice after a restart --------------------------------------
run_board || exit 1
check "after a restart the main output plays on \"alt\" again" plays_on alt
check "and says nothing of a missing output" eval '! said_lines | grep -q "not there"'
click_at "$(slot_x 1)" "$(slot_y 1)"
check "a click is heard on alt, on no other sink" heard_only alt "$SHOW_FREQ"
said
stop_board
board_pid=""

# ---- nothing on the wrong sink ---------------------------------------------
# Each sink's first take is of the outputs named in the file, its third of
# the restart; the second, of the panel, is not judged as a whole.
stop_recorders
judge() {  # judge SINK TAKE FREQ WHAT
  take[$1]=$2
  local worst
  worst=$(worst_on "$1" "$3")
  echo "  loudest $3 Hz on $1 (take $2): $worst"
  check "nothing of the $4 on $1 (take $2)" eval '! above "$worst" "$QUIET"'
}
for sink in speakers alt cue; do judge "$sink" 1 "$SHOW_FREQ" show; done
for sink in speakers main cue; do judge "$sink" 3 "$SHOW_FREQ" show; done
for sink in speakers main alt; do judge "$sink" 1 "$PREVIEW_FREQ" preview; done
echo "WASAPI outputs: $((checks - failures)) passed, $failures failed, in $(($(date +%s) - started)) s"
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# A script plays the running board through the command line while its
# window shows it: zarbelle --play, --stop, --toggle, --page, --level,
# --fade-all, --stop-all, each seen on the window and heard through SDL's
# disk audio driver; a bad argument and a board that is not running.
#   remote_commands.sh ZARBELLE
set -uo pipefail
zarbelle=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/zarbelle-remote-XXXXXX)
mkdir -p "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
trap 'stop_display; [ "${board_pid:-}" ] && kill "$board_pid" 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=../support/e2e_lib.sh
source "$here/../support/e2e_lib.sh"

audio_encoding=signed-integer
audio_bits=16
GREEN='#00FF00' RED='#FF0000'

sounds="$work/sounds"
mkdir -p "$sounds"
sox -R -D -n -r 48000 -c 2 -b 16 "$sounds/long.wav" synth 30 sine 440 gain -3
sox -R -D -n -r 48000 -c 2 -b 16 "$sounds/other.wav" synth 30 sine 660 gain -3

# remote ARGUMENT... : the command line as a desktop shortcut runs it; its
# exit code in remote_exit, what it said in remote_said.
remote() {
  remote_said=$(cd "$work" && XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" \
    timeout 60 "$zarbelle" "$@" 2>&1)
  remote_exit=$?
  [ -n "${board_window:-}" ] && kill -0 "${board_pid:-0}" 2>/dev/null && shot remote
  return 0
}



start_display "$work"
board="$work/board"
# Slot 1 on page 1, slot 41 (the first of page 3).
list=("long.wav")
for _ in $(seq 2 40); do list+=(""); done
list+=("other.wav")
make_board "$board" "${list[@]}"
start_board "$board"
shot start
check "the board runs with slot 1 loaded (green)" pixel_is 150 150 "$GREEN"

remote --play 1
check "--play 1: exit 0 ($remote_said)" test "$remote_exit" = 0
check "--play 1: slot 1 drawn playing (red)" pixel_soon 150 150 "$RED"
check "--play 1: heard" heard
remote --play 1
check "--play 1 again: exit 0, still playing" pixel_soon 150 150 "$RED"

remote --level 100
peak_full=$(level_peak 0.5)
remote --level 25
check "--level 25: exit 0" test "$remote_exit" = 0
peak_low=$(level_peak 0.5)
check "--level 25: quieter than at 100 ($peak_low against $peak_full)" \
  awk -v l="${peak_low:-1}" -v f="${peak_full:-0}" 'BEGIN { exit !(f > 0.05 && l < f * 0.7) }'
shot level
# The strip's fill reaches a quarter up (its top row near 709 - 698 / 4):
# filled below, empty above.
check "--level 25: the strip shows it" \
  test "$(pixel 1245 650)" != "$(pixel 1245 400)" -a "$(pixel 1245 400)" = "$(pixel 1245 100)"

remote --level 50
remote --stop 1
check "--stop 1: exit 0" test "$remote_exit" = 0
check "--stop 1: slot 1 drawn stopped (green)" pixel_soon 150 150 "$GREEN"
check "--stop 1: silent" silent_soon

remote --page 3
check "--page 3: exit 0" test "$remote_exit" = 0
check "--page 3: the page shows slot 41 loaded" pixel_soon 150 150 "$GREEN"
shot page3
remote --toggle 41
check "--toggle 41: slot 41 plays (red)" pixel_soon 150 150 "$RED"
check "--toggle 41: heard" heard
remote --toggle 1
check "--toggle 1 from page 3: exit 0" test "$remote_exit" = 0
remote --fade-all
check "--fade-all: exit 0" test "$remote_exit" = 0
check "--fade-all: silent once faded" silent_soon
remote --stop-all
check "--stop-all after the fade: green" pixel_soon 150 150 "$GREEN"
remote --play 41
check "--play 41 after the fade: red" pixel_soon 150 150 "$RED"
remote --stop-all
check "--stop-all: exit 0" test "$remote_exit" = 0
check "--stop-all: green" pixel_soon 150 150 "$GREEN"
check "--stop-all: silent" silent_soon

for bad in "--play 0" "--play 121" "--page 7" "--level 101" "--level" "--play 1 --stop 2" "--stop-all now"; do
  # shellcheck disable=SC2086
  remote $bad
  check "bad '$bad': exit 2 ($remote_said)" test "$remote_exit" = 2
done
check "the bad ones played nothing" pixel_is 150 150 "$GREEN"
shot after_bad
check "the board still runs" kill -0 "$board_pid"

stop_board
check "Escape ends the board with 0" test "$board_exit" = 0
remote --play 1
check "no board running: exit 1" test "$remote_exit" = 1
check "no board running: said so ($remote_said)" grep -q 'no board is running' <<<"$remote_said"
sleep 1
check "no board running: no window was started" \
  test -z "$(xdotool search --name '^Zarbelle Ver1.0$' 2>/dev/null)"
check "and it made nothing where it ran or in the runtime folder" \
  test "$(ls -A "$work/runtime")" = zarbelle.lock -a ! -e "$work/se_list.txt" -a ! -e "$work/config.txt"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]

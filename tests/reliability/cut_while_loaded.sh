#!/usr/bin/env bash
# The whole program with streamed MP3s whose files another program cuts in
# place while the board holds them loaded: before a click, and while the
# sound loops. Each button plays what is left and comes back to not
# playing when nothing is; the board stays alive, answers, and saves its
# list as it was.
#   cut_while_loaded.sh ZARBELLE FIXTURE_DIR
set -uo pipefail
zarbelle=$(readlink -f "$1")
fixtures=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/zarbelle-cut-XXXXXX)
mkdir -p "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
trap 'stop_display; [ "${board_pid:-}" ] && kill "$board_pid" 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=../support/e2e_lib.sh
source "$here/../support/e2e_lib.sh"

GREEN='#00FF00' RED='#FF0000'
REPEAT_X=1100 REPEAT_Y=411

# wait_pixel X Y COLOUR : until the slot at X Y shows COLOUR, looking for
# up to 30 s (the sounds here end within a few seconds of their start).
wait_pixel() {
  for _ in $(seq 150); do
    shot wait
    [ "$(pixel "$1" "$2")" = "$3" ] && return 0
    sleep 0.1
  done
  echo "  pixel $1,$2 is $(pixel "$1" "$2"), expected $3" >&2
  return 1
}

alive() { kill -0 "$board_pid" 2>/dev/null; }

start_display "$work"

b="$work/board"
mkdir -p "$b/se"
for name in gone half looping; do cp "$fixtures/song.mp3" "$b/se/$name.mp3"; done
printf 'gone.mp3\nhalf.mp3\nlooping.mp3\n' >"$b/se_list.txt"
half=$(($(stat -c %s "$b/se/half.mp3") / 2))
start_board "$b"
for x in 150 350 550; do check "slot at $x: the streamed sound loaded" pixel_is "$x" 150 "$GREEN"; done

# Cut while loaded and idle: to nothing, and to half.
truncate -s 0 "$b/se/gone.mp3"
truncate -s "$half" "$b/se/half.mp3"
click_at 150 150
check "cut to 0 bytes, clicked: the board lives" alive
check "cut to 0 bytes, clicked: the button comes back to not playing" wait_pixel 150 150 "$GREEN"
click_at "$REPEAT_X" "$REPEAT_Y"
click_at 150 150
check "cut to 0 bytes, looped: the board lives" alive
check "cut to 0 bytes, looped: nothing to loop, the button comes back" wait_pixel 150 150 "$GREEN"

click_at "$REPEAT_X" "$REPEAT_Y"
click_at 350 150
check "cut to half, looped: it plays" wait_pixel 350 150 "$RED"
# Several turns of what is left (under two seconds each).
sleep 4
check "cut to half, looped: the board lives after its turns" alive
shot half_looped
check "cut to half, looped: still playing what is left" pixel_is 350 150 "$RED"
click_at 350 150
check "cut to half: a click stops it" wait_pixel 350 150 "$GREEN"

# Cut while the loop plays: its next turn finds nothing.
click_at "$REPEAT_X" "$REPEAT_Y"
click_at 550 150
check "looping: it plays" wait_pixel 550 150 "$RED"
truncate -s 0 "$b/se/looping.mp3"
check "cut to 0 bytes while looping: the button comes back to not playing" \
  wait_pixel 550 150 "$GREEN"
check "cut while looping: the board lives" alive
click_at 550 150
check "cut while looping, clicked again: the board lives" alive

stop_board
check "Escape ends with 0 (got $board_exit)" test "$board_exit" = 0
check "the list is saved as it was" \
  test "$(head -n 3 "$b/se_list.txt" | tr '\n' '|')" = "gone.mp3|half.mp3|looping.mp3|"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]

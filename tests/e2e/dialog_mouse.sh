#!/usr/bin/env bash
# The file dialog worked with the mouse alone, under a window manager that
# decorates and places the windows (every position is read from the
# windows themselves):
#   - a right click on a slot opens the dialog, and while it is open another
#     program can take the pointer: the board holds no grab;
#   - a click on a file's row and one on Open assign that file, which then
#     plays; a double click on a row does the same; Cancel changes nothing;
#   - a right button let go over the dialog leaves no button held: the next
#     left click plays at once;
#   - the same in release mode;
#   - afterwards the volume strip is still dragged past the window's edge,
#     and let go of there.
#   dialog_mouse.sh ZARBELLE GRAB_POINTER
set -uo pipefail
zarbelle=$(realpath "$1")
grab_pointer=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/zarbelle-dialog-mouse-XXXXXX)
mkdir -p "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
trap '[ "${board_pid:-}" ] && kill "$board_pid" 2>/dev/null; stop_window_manager; stop_display
      rm -rf "$work"' EXIT
# shellcheck source=../support/e2e_lib.sh
source "$here/../support/e2e_lib.sh"

audio_encoding=signed-integer
audio_bits=16
GREEN='#00FF00' RED='#FF0000' MAGENTA='#FF00FF'

# Two sounds: the dialog lists them in this order.
sounds="$work/sounds"
mkdir -p "$sounds"
sox -R -D -n -r 48000 -c 2 -b 16 "$sounds/a tone.wav" synth 4 sine 330 gain -6
sox -R -D -n -r 44100 -c 2 "$sounds/b chime.ogg" synth 4 sine 660 gain -6

# Room for the decorated board and the dialog beside each other.
start_display "$work" 1600x1000
start_window_manager "$work" || {
  echo "FAIL: the window manager did not start" >&2
  exit 1
}
board_placed=1

# ---- the dialog's parts, from its place on the screen -----------------------
# The chooser's layout under GTK's own theme and the fonts tools/install_deps.sh
# installs: the file rows from the top, the buttons from the bottom right.
ROW_TOP=83 ROW_HEIGHT=23 OPEN_RIGHT=50 CANCEL_RIGHT=138 BUTTON_BOTTOM=23
dialog_x=0 dialog_y=0 dialog_w=0 dialog_h=0

# open_dialog X Y [HOLD] : right press on the board's (X, Y) and the dialog
# on the screen (its place in dialog_x/_y/_w/_h). The button is let go of
# after a short press, or with HOLD only once the dialog is up (over it).
open_dialog() {
  xdotool mousemove $((board_x + $1)) $((board_y + $2))
  sleep 0.1
  xdotool mousedown 3
  [ -z "${3:-}" ] && sleep 0.08 && xdotool mouseup 3
  if ! wait_dialog; then
    [ -n "${3:-}" ] && xdotool mouseup 3
    return 1
  fi
  read -r dialog_x dialog_y dialog_w dialog_h <<<"$(settled_place "$dialog")"
  [ -n "${3:-}" ] && sleep 0.3 && xdotool mouseup 3
  wait_rows
}

row_y() { echo $((dialog_y + ROW_TOP + ($1 - 1) * ROW_HEIGHT)); }

# wait_rows : both file rows drawn (the chooser fills its list in the
# background): text, plain or selected, in the second row's size, type and
# date columns, where an empty row is of one colour.
wait_rows() {
  local spread area
  area="$((dialog_w / 4 - 10))x14+$((dialog_x + dialog_w * 3 / 4))+$(($(row_y 2) - 7))"
  for _ in $(seq 300); do
    shot rows
    spread=$(convert "$last_shot" -crop "$area" -colorspace gray \
      -format '%[fx:standard_deviation]' info: 2>/dev/null)
    awk -v s="${spread:-0}" 'BEGIN { exit !(s > 0.05) }' && return 0
    sleep 0.1
  done
  return 1
}

click_row() {  # click_row N [REPEAT]
  xdotool mousemove $((dialog_x + dialog_w / 2)) "$(row_y "$1")"
  sleep 0.1
  xdotool click --repeat "${2:-1}" --delay 80 1
  sleep 0.2
}

click_button() {  # click_button RIGHT_OFFSET
  xdotool mousemove $((dialog_x + dialog_w - $1)) $((dialog_y + dialog_h - BUTTON_BOTTOM))
  sleep 0.1
  xdotool click 1
}

# Another X client asks for the pointer; "GrabSuccess" when nobody holds it.
pointer_free() {
  local got
  got=$("$grab_pointer")
  [ "$got" = GrabSuccess ] || {
    echo "  grabbing the pointer gave $got" >&2
    return 1
  }
}

# A step whose dialog stayed open (clicks that did not reach it) closes it
# with the keyboard, so that the next steps still run.
close_left_open() {
  if xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1; then
    xdotool windowfocus "$dialog" 2>/dev/null
    xdotool key Escape
    dialog_gone
  fi
}

at_board() {  # at_board X Y COLOUR : a pixel of the board in the last shot
  pixel_is $((board_x + $1)) $((board_y + $2)) "$3"
}

click_board() {  # click_board X Y
  click_at $((board_x + $1)) $((board_y + $2))
}

away() { xdotool mousemove $((board_x + 700)) $((board_y + 10)); }

board="$work/board"
make_board "$board" no_sound no_sound no_sound no_sound no_sound
start_board "$board"
shot start
check "slot 1 starts empty" at_board 150 150 "$MAGENTA"

# ---- press mode: a row, then Open ------------------------------------------
check "right click on slot 1 opens the dialog" open_dialog 150 150
check "another program can take the pointer while it is open" pointer_free
click_row 2
click_button $OPEN_RIGHT
check "clicking the second row and Open closes it" dialog_gone
close_left_open
away
shot assigned
check "slot 1 holds a sound (green)" at_board 150 150 "$GREEN"
name_pixels=$(convert "$last_shot" -crop "120x18+$((board_x + 30))+$((board_y + 48))" -depth 8 txt:- |
  grep -c '#007F7F')
check "its name is drawn ($name_pixels text pixels)" test "$name_pixels" -gt 20
check "the pointer is free again" pointer_free
click_board 150 150
shot playing
check "a left click plays it (red)" at_board 150 150 "$RED"
peak=$(level_peak 0.3)
check "and it is heard (peak $peak)" near "$peak" 0.0879 0.01
click_board 150 150

# ---- press mode: a double click on a row ----------------------------------
check "right click on slot 2 opens the dialog" open_dialog 350 150
check "the pointer is free while it is open" pointer_free
click_row 1 2
check "a double click on the first row closes it" dialog_gone
close_left_open
away
shot double
check "slot 2 holds a sound" at_board 350 150 "$GREEN"

# ---- press mode: Cancel -------------------------------------------------------
check "right click on slot 3 opens the dialog" open_dialog 550 150
check "the pointer is free while it is open" pointer_free
click_row 2
click_button $CANCEL_RIGHT
check "Cancel closes it" dialog_gone
close_left_open
away
shot cancelled
check "slot 3 stays empty" at_board 550 150 "$MAGENTA"

# ---- the right button let go over the dialog ----------------------------------
check "a held right press on slot 1 opens the dialog" open_dialog 150 150 hold
check "the pointer is free with the button let go over it" pointer_free
click_button $CANCEL_RIGHT
check "Cancel closes it" dialog_gone
close_left_open
check "no button is left held: the pointer is free" pointer_free
click_board 150 150
shot after_hold
check "the very next left click plays slot 1" at_board 150 150 "$RED"
click_board 150 150

# ---- release mode ---------------------------------------------------------------
click_board 1100 534
shot release_mode
check "play mode switched to release" at_board 1045 560 "$GREEN"
check "right click on slot 4 opens the dialog in release mode" open_dialog 750 150
check "the pointer is free while it is open" pointer_free
click_row 2
click_button $OPEN_RIGHT
check "the second row and Open close it" dialog_gone
close_left_open
away
shot release_assigned
check "slot 4 holds a sound" at_board 750 150 "$GREEN"
check "a held right press on slot 5 opens the dialog in release mode" open_dialog 950 150 hold
check "the pointer is free with the button let go over it" pointer_free
click_row 1 2
check "a double click on the first row closes it" dialog_gone
close_left_open
away
shot release_double
check "slot 5 holds a sound" at_board 950 150 "$GREEN"
xdotool mousemove $((board_x + 750)) $((board_y + 150))
sleep 0.1
xdotool mousedown 1
sleep 0.2
shot held
check "in release mode nothing starts on the press" at_board 750 150 "$GREEN"
xdotool mouseup 1
sleep 0.2
shot released
check "and slot 4 starts on the release" at_board 750 150 "$RED"
peak=$(level_peak 0.3)
check "it is heard (peak $peak)" near "$peak" 0.0879 0.01

# ---- the volume strip, dragged past the window's top edge -------------------------
xdotool mousemove $((board_x + 1250)) $((board_y + 360))
sleep 0.1
xdotool mousedown 1
sleep 0.1
xdotool mousemove $((board_x + 1250)) $((board_y - 30))
sleep 0.3
shot dragged_out
check "dragged above the window the strip goes full" at_board 1240 160 '#00C000'
xdotool mouseup 1
sleep 0.2
xdotool mousemove $((board_x + 1250)) $((board_y + 600))
sleep 0.3
away
shot let_go
check "let go of outside, the strip stays full" at_board 1240 160 '#CDF3CD'
check "and the pointer is free" pointer_free

stop_board
check "ends with 0" test "$board_exit" = 0
check "the slot list keeps the names chosen with the mouse" \
  test "$(head -n 5 "$board/se_list.txt" | tr '\n' '|')" = \
  "b chime.ogg|a tone.wav|no_sound|b chime.ogg|a tone.wav|"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# A second copy started while the board runs, under a window manager: it
# ends with 255 and touches no file of the board's folder (every file
# operation it makes is traced), says on standard error in one line that
# the board is already open, and the running board's window comes to the
# front, from behind another window and from minimised. The first copy runs
# on unaffected.
#   second_copy.sh ZARBELLE
set -uo pipefail
zarbelle=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/zarbelle-second-copy-XXXXXX)
mkdir -p "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
other_pid=""
trap '[ "${board_pid:-}" ] && kill "$board_pid" 2>/dev/null
      [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null
      stop_window_manager; stop_display; rm -rf "$work"' EXIT
# shellcheck source=../support/e2e_lib.sh
source "$here/../support/e2e_lib.sh"

GREEN='#00FF00'
sounds="$work/sounds"
mkdir -p "$sounds"
sox -R -D -n -r 48000 -c 2 -b 16 "$sounds/tone.wav" synth 1 sine 440 gain -6

start_display "$work" 1600x1000
start_window_manager "$work" || {
  echo "FAIL: the window manager did not start" >&2
  exit 1
}
board_placed=1

active_window() {
  xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | grep -o '0x[0-9a-f]*' | head -n1
}

# is_active ID : the window manager names ID the active window (within 30 s).
is_active() {
  local want
  want=$(printf '0x%x' "$1")
  for _ in $(seq 300); do
    [ "$(active_window)" = "$want" ] && return 0
    sleep 0.1
  done
  echo "  the active window is $(active_window), not $want" >&2
  return 1
}

# on_top ID : ID is the topmost of the managed windows.
on_top() {
  local want top
  want=$(printf '0x%x' "$1")
  top=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | tail -n1)
  [ "$top" = "$want" ] || {
    echo "  the topmost window is $top, not $want" >&2
    return 1
  }
}

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# Every file of the board's folder with its size and time of change.
folder_state() { (cd "$board" && find . -printf '%p %s %T@\n' | sort); }

# second_copy NAME : starts a second copy in the board's folder with every
# file operation traced; its exit code in second_exit, what it said in
# $work/NAME.err, its file operations in $work/NAME.trace.
second_copy() {
  # LeakSanitizer cannot run under strace: a sanitizer build checks leaks
  # in the other runs.
  (cd "$board" && XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" SDL_AUDIODRIVER=disk \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    SDL_DISKAUDIOFILE="$work/second.raw" timeout 120 strace -f -qq -o "$work/$1.trace" \
    -e trace=open,openat,openat2,creat,truncate,unlink,unlinkat,rename,renameat,renameat2,mkdir,mkdirat,chdir \
    "$zarbelle" 2>"$work/$1.err")
  second_exit=$?
}

# touched NAME : the traced operations on paths in the board's folder
# (relative ones are, the folder being the current directory).
touched() {
  grep -E "\"($board|[^/\"][^\"]*)\"" "$work/$1.trace" || true
}

touched_nothing() {  # touched_nothing NAME
  local found
  found=$(touched "$1")
  [ -z "$found" ] || {
    echo "  it did: $found" >&2
    return 1
  }
}

said_already_open() {  # said_already_open NAME : one line that says so
  local text
  text=$(cat "$work/$1.err")
  [ "$(wc -l <"$work/$1.err")" -eq 1 ] && grep -qi 'already open' <<<"$text" || {
    echo "  standard error was: $text" >&2
    return 1
  }
}

board="$work/board"
make_board "$board" tone.wav
printf '50.000000\n50.000000\n1\n' >"$board/config.txt"
start_board "$board"
shot start
check "the board runs with slot 1 loaded" pixel_is $((board_x + 150)) $((board_y + 150)) "$GREEN"
before=$(folder_state)

# ---- behind another window ---------------------------------------------------
xmessage -geometry 1400x900+20+20 "another program" 2>/dev/null &
other_pid=$!
other=""
for _ in $(seq 100); do
  other=$(xdotool search --name '^xmessage$' 2>/dev/null | head -n1 || true)
  [ -n "$other" ] && break
  sleep 0.05
done
xdotool windowactivate --sync "$other" 2>/dev/null
check "another window has been put in front" is_active "$other"

second_copy behind
check "the second copy ends with 255" test "$second_exit" -eq 255
check "it says in one line that the board is already open" said_already_open behind
check "it touched no file of the board's folder" touched_nothing behind
check "the board's folder is as it was" test "$(folder_state)" = "$before"
check "the board's window is brought to the front" is_active "$board_window"
check "and is the topmost window" on_top "$board_window"
check "the first copy still runs" kill -0 "$board_pid"

# ---- minimised ---------------------------------------------------------------------
xdotool windowminimize --sync "$board_window" 2>/dev/null
for _ in $(seq 300); do viewable "$board_window" || break; sleep 0.1; done
check "the board has been minimised" test "$(viewable "$board_window" && echo shown)" = ""
second_copy minimised
check "the second copy ends with 255 again" test "$second_exit" -eq 255
check "it says so again" said_already_open minimised
check "and again touches no file" touched_nothing minimised
for _ in $(seq 300); do viewable "$board_window" && break; sleep 0.1; done
check "the minimised board is shown again" viewable "$board_window"
check "and is the active window" is_active "$board_window"
shot restored
check "and draws its board" pixel_soon $((board_x + 150)) $((board_y + 150)) "$GREEN"

# ---- the first copy is unaffected ----------------------------------------------------
click_at $((board_x + 150)) $((board_y + 150))
shot playing
check "the first copy still plays a slot on a click" \
  pixel_is $((board_x + 150)) $((board_y + 150)) '#FF0000'
stop_board
check "and ends with 0 on Escape" test "$board_exit" = 0
check "writing its slot list" test "$(head -n1 "$board/se_list.txt")" = tone.wav
check "its socket is gone with it" test ! -e "$work/runtime/zarbelle.sock"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]

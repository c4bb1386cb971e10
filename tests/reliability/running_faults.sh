#!/usr/bin/env bash
# Faults injected against the running board, each the way a show's machine
# meets it: a slot list that is a FIFO, board files owned by root after a
# sudo run, the end asked for by SIGHUP, SIGTERM or SIGINT, the display
# lost, a file name with a line break, no sound device, a folder that turns
# read-only or fills up while the board runs, files that are not sounds.
# Each fault is said on the board (checked on a screenshot), and nothing
# the user did is lost.
#   running_faults.sh ZARBELLE DROP_FILES FIXTURE_DIR [SHOT_FOLDER]
set -uo pipefail
zarbelle=$(readlink -f "$1")
drop_files=$(readlink -f "$2")
fixtures=$(readlink -f "$3")
shots=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/zarbelle-faults-XXXXXX)
chmod 755 "$work"
mkdir -p "$work/runtime" "$work/home" "$work/in" && chmod 700 "$work/runtime"
mounts=()
cleanup() {
  [ -n "${board_pid:-}" ] && kill -KILL "$board_pid" 2>/dev/null
  [ -n "${other_xvfb:-}" ] && kill "$other_xvfb" 2>/dev/null
  stop_display
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=../support/e2e_lib.sh
source "$here/../support/e2e_lib.sh"

GREEN='#00FF00' MAGENTA='#FF00FF' BAND='#FFF4A0'

cp "$fixtures/tone_pcm16.wav" "$work/in/hit.wav"
cp "$fixtures/tone_vorbis.ogg" "$work/in/chime.ogg"
printf 'not a sound\n' >"$work/in/notes.txt"

# start_in FOLDER [VAR=VALUE...] : the board in FOLDER with that
# environment, its standard error in FOLDER.err; waits for its first frame.
start_in() {
  local folder=$1
  shift
  (cd "$folder" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
    "$@" "$zarbelle") 2>"$folder.err" &
  board_pid=$!
  await_board 600
}

# The notice band along the bottom edge: shown, or not.
band_shown() { shot band && pixel_is 1020 700 "$BAND"; }
band_gone() { shot band && ! pixel_is 1020 700 "$BAND" 2>/dev/null; }
# Two notices: the band two lines high.
band_two_lines() { shot band && pixel_is 1020 674 "$BAND" && pixel_is 1020 700 "$BAND"; }
shows() { shot board && pixel_is "$@"; }  # shows X Y #RRGGBB
# until_true TRIES COMMAND... : COMMAND, tried every 0.2 s, at most TRIES times.
until_true() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.2; done
  "$@"
}
keep_shot() { [ -n "$shots" ] && cp "$last_shot" "$shots/$1.png"; return 0; }
drop() { "$drop_files" "$board_window" "$@" >/dev/null; }
strip_to() { xdotool mousemove 1250 "$1" mousedown 1 && sleep 0.3 && xdotool mouseup 1 mousemove 500 710; }
first_line() { head -n "${2:-1}" "$1" | tail -n 1; }

start_display "$work"

# ---- se_list.txt a FIFO -----------------------------------------------------
b="$work/fifo"
mkdir -p "$b/se"
mkfifo "$b/se_list.txt"
start_in "$b"
check "FIFO list: the board starts, never waiting on it" kill -0 "$board_pid"
check "FIFO list: said on the board" until_true 20 band_shown
stop_board
check "FIFO list: ends with 0" test "$board_exit" = 0
check "FIFO list: still the FIFO, never written over" test -p "$b/se_list.txt"
start_in "$b"
drop 115 100 "$work/in/hit.wav"
check "FIFO list: the user's own change saves a new list" \
  until_true 50 test -f "$b/se_list.txt" -a ! -p "$b/se_list.txt"
check "FIFO list: the new list names the dropped sound" test "$(first_line "$b/se_list.txt")" = hit.wav
check "FIFO list: the FIFO kept beside it" test -p "$b/se_list.txt.unread"
stop_board

# ---- board files owned by root, the board run by an ordinary user -----------
if setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null && [ "$(id -u)" = 0 ]; then
  b="$work/sudo"
  mkdir -p "$b/se" "$work/nobody/runtime" "$work/nobody/home"
  chmod 700 "$work/nobody/runtime"
  printf '70.000000\n30.000000\n0\n' >"$b/config.txt"
  printf 'chime.ogg\n' >"$b/se_list.txt"
  cp "$work/in/chime.ogg" "$b/se/"
  chown -R 65534:65534 "$b" "$work/nobody"
  chown 0:0 "$b/config.txt" "$b/se_list.txt"
  chmod 600 "$b/config.txt" "$b/se_list.txt"
  as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$work/nobody/home"
    XDG_RUNTIME_DIR="$work/nobody/runtime")
  before=$(md5sum "$b/config.txt" "$b/se_list.txt")
  (cd "$b" && exec "${as_nobody[@]}" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 "$zarbelle") 2>"$b.err" &
  board_pid=$!
  if await_board 600; then
    check "root's files: said on the board" until_true 20 band_shown
    keep_shot notice_unreadable
    stop_board
    check "root's files: ends with 0" test "$board_exit" = 0
    check "root's files: neither overwritten" test "$(md5sum "$b/config.txt" "$b/se_list.txt")" = "$before"
    (cd "$b" && exec "${as_nobody[@]}" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
      GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 "$zarbelle") 2>"$b.err" &
    board_pid=$!
    await_board 600
    strip_to 200
    owned_by_nobody() { test "$(stat -c %u "$1")" = 65534; }
    check "root's files: the user's own level saves new settings" \
      until_true 50 owned_by_nobody "$b/config.txt"
    check "root's files: the new settings hold the level" \
      grep -q '^72\.' "$b/config.txt"
    check "root's files: the unreadable settings kept beside them" \
      test "$(stat -c %u "$b/config.txt.unread")" = 0
    check "root's files: the list, not changed, left as it was" \
      test "$(stat -c %u "$b/se_list.txt")" = 0
    stop_board
  fi
else
  echo "skipped: board files owned by root need root and setpriv to run as nobody"
fi

# ---- the end asked for by a signal: saved first -------------------------------
for signal in HUP TERM INT; do
  b="$work/signal_$signal"
  mkdir -p "$b/se"
  start_in "$b"
  # Sent as soon as the drop is taken, before the board has shown it.
  drop 315 100 "$work/in/hit.wav"
  kill -"$signal" "$board_pid"
  wait_exit
  check "SIG$signal: ends with 0 (got $board_exit)" test "$board_exit" = 0
  check "SIG$signal: the drop just made is saved" test "$(first_line "$b/se_list.txt" 2)" = hit.wav
done

# ---- the display lost ----------------------------------------------------------
b="$work/display_lost"
mkdir -p "$b/se"
keep_display=$DISPLAY
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$work/other.fd" >/dev/null 2>&1 &
other_xvfb=$!
until_true 300 test -s "$work/other.fd"
DISPLAY=":$(head -n1 "$work/other.fd")"
start_in "$b"
drop 515 100 "$work/in/chime.ogg"
until_true 50 shows 515 100 "$GREEN" 2>/dev/null
kill "$other_xvfb"
wait "$other_xvfb" 2>/dev/null
other_xvfb=""
wait_exit
DISPLAY=$keep_display
check "display lost: ends with 0 (got $board_exit)" test "$board_exit" = 0
check "display lost: says it saved" grep -q 'the display was lost; the board was saved' "$b.err"
check "display lost: the drop just made is saved" test "$(first_line "$b/se_list.txt" 3)" = chime.ogg

# ---- a file name with a line break --------------------------------------------
b="$work/newline"
mkdir -p "$b/se"
cp "$work/in/hit.wav" "$work/in/two
lines.wav"
start_in "$b"
drop 715 100 "$work/in/two
lines.wav"
check "line break: said on the board" until_true 20 band_shown
check "line break: refused, the slot stays empty" shows 715 100 "$MAGENTA"
stop_board
check "line break: the list holds no part of it" test "$(first_line "$b/se_list.txt" 4)" = no_sound
check "line break: nothing copied" test -z "$(ls "$b/se")"

# ---- no sound device, a slot's own file dropped on it again -------------------
# Without a device the sounds load all the same: the file is taken again.
b="$work/no_device"
mkdir -p "$b/se"
cp "$work/in/hit.wav" "$b/se/bell.wav"
printf 'bell.wav\n' >"$b/se_list.txt"
start_in "$b" SDL_AUDIODRIVER=zarbelle_no_such_driver
drop 115 100 "$b/se/bell.wav"
check "no device: the own file loads again (green)" shows 115 100 "$GREEN"
stop_board
check "no device: its name is kept" test "$(first_line "$b/se_list.txt")" = bell.wav

# ---- a listed sound missing, files that are not sounds -------------------------
b="$work/listed_missing"
mkdir -p "$b/se"
printf 'no_sound\ngone.wav\n' >"$b/se_list.txt"
start_in "$b"
check "a listed sound missing: said with its name" until_true 20 band_shown
keep_shot notice_listed_missing
stop_board
check "a listed sound missing: its name kept" test "$(first_line "$b/se_list.txt" 2)" = gone.wav

b="$work/not_sounds"
mkdir -p "$b/se"
start_in "$b"
check "nothing to say: no band" band_gone
drop 115 273 "$work/in/notes.txt" "$work/in/hit.wav"
# The notice first: it shows for six seconds from the drop, while the
# sound is still loading on a slow machine.
check "not a sound: said" until_true 20 band_shown
keep_shot notice_not_a_sound
check "not a sound: the sound after it placed" until_true 20 shows 315 273 "$GREEN"
# Past the page's last slot: slot 20 takes one, the second is said too.
drop 915 620 "$work/in/chime.ogg" "$work/in/hit.wav"
check "past the page: said" until_true 20 band_shown
check "past the page: the first placed" until_true 20 shows 915 620 "$GREEN"
stop_board
check "not a sound: the list holds the placed ones" \
  test "$(sed -n '6p;7p;20p' "$b/se_list.txt" | tr '\n' '|')" = "no_sound|hit.wav|chime.ogg|"

# ---- the board folder read-only, then full, while the board runs -----------------
size_mount() {  # size_mount FOLDER SIZE
  mkdir -p "$1"
  mount -t tmpfs -o "size=$2" tmpfs "$1" 2>/dev/null || return 1
  mounts+=("$1")
}
b="$work/ro"
if size_mount "$b" 4m; then
  mkdir -p "$b/se"
  start_in "$b"
  mount -o remount,ro "$b"
  strip_to 200
  check "read-only: the failed save is said" until_true 50 band_shown
  keep_shot notice_save_failed
  mount -o remount,rw "$b"
  check "read-only: once writable, the kept change is saved" \
    until_true 50 grep -q '^72\.' "$b/config.txt"
  check "read-only: the notice goes once saved" until_true 20 band_gone
  # Read-only again at the end: the exit says so and fails.
  mount -o remount,ro "$b"
  strip_to 500
  stop_board
  check "read-only exit: ends with an error code (got $board_exit)" test "$board_exit" = 1
  check "read-only exit: says so on standard error" grep -q 'could not be saved' "$b.err"
  mount -o remount,rw "$b"

  b="$work/full"
  size_mount "$b" 64k
  mkdir -p "$b/se"
  start_in "$b"
  # Every free block taken.
  dd if=/dev/zero of="$b/filler" bs=4k 2>/dev/null
  strip_to 400
  check "full: the failed save is said" until_true 50 band_shown
  rm "$b/filler"
  check "full: once there is room, the kept change is saved" \
    until_true 50 grep -q '^44\.' "$b/config.txt"
  check "full: the notice goes once saved" until_true 20 band_gone
  stop_board
  check "full: ends with 0" test "$board_exit" = 0
else
  echo "skipped: read-only and full folders need the right to mount a tmpfs"
fi

[ "$failures" -eq 0 ] && echo "all $checks checks passed"
exit $((failures > 0))

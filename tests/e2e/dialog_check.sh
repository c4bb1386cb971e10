#!/usr/bin/env bash
# Drives the real file-open dialog under Xvfb with xdotool, through
# dialog_driver (the record filled as the board fills it):
#   - it comes up with the keyboard focus;
#   - a typed path that does not exist is not returned, a typed existing one
#     is, with its name and offsets;
#   - the next dialog starts on the file and the filter confirmed last, and
#     the custom filter carries that filter's pattern;
#   - the Wave filter shows "Kick.WAV" (upper-case extension) and hides the
#     rest;
#   - Escape returns 0 and leaves the record alone;
#   - every time it returns, the dialog is off the screen;
#   - LC_NUMERIC stays "C" and printf keeps "." although the environment asks
#     for de_DE.UTF-8 (built into a scratch LOCPATH when not installed).
# Usage: dialog_check.sh path/to/dialog_driver
set -u

driver=$(realpath "$1")
work=$(mktemp -d)
xvfb_pid=
driver_pid=

cleanup() {
  [ -n "$driver_pid" ] && kill "$driver_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/driver.log" ] && sed 's/^/  driver: /' "$work/driver.log" >&2
  exit 1
}

# ---- the board's folder ---------------------------------------------------

board="$work/board"
mkdir -p "$board/se" "$work/home"
printf x >"$board/se/Kick.WAV"
printf x >"$board/se/snare.mp3"
printf x >"$board/se/a_notes.txt"

# ---- a locale with a comma decimal point -----------------------------------

wanted=de_DE.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  mkdir -p "$work/locales"
  if localedef -c -i de_DE -f UTF-8 "$work/locales/de_DE.UTF-8" 2>/dev/null; then
    export LOCPATH="$work/locales"
  else
    wanted=C.UTF-8
  fi
fi

# ---- the display -----------------------------------------------------------

# shellcheck source=../../tools/xvfb_display.sh
source "$(dirname "$0")/../../tools/xvfb_display.sh"
start_display "$work"
[ -s "$work/displayfd" ] || fail "Xvfb did not start"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
export XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory

# ---- the driver ------------------------------------------------------------

cd "$board" || fail "no board folder"
coproc DRIVER {
  exec env LC_ALL="$wanted" LANG="$wanted" "$driver" 2>"$work/driver.log"
}
driver_pid=$DRIVER_PID
to_driver=${DRIVER[1]}
from_driver=${DRIVER[0]}

read -r -t 30 -u "$from_driver" line || fail "driver did not start"
decimal=${line#decimal=}
if [ "$wanted" = de_DE.UTF-8 ] && [ "$decimal" != "," ]; then
  fail "the driver did not see the de_DE.UTF-8 locale (decimal point '$decimal')"
fi

declare -A got
# Reads one dialog's answer into got[]; false when none comes within $1 s.
read_answer() {
  got=()
  local key_value
  while read -r -t "$1" -u "$from_driver" key_value; do
    [ "$key_value" = done ] && return 0
    got[${key_value%%=*}]=${key_value#*=}
  done
  return 1
}

expect() {  # key value
  [ "${got[$1]-}" = "$2" ] || fail "$step: $1 is '${got[$1]-}', expected '$2'"
}

# The id of the dialog once it is on the screen and has the keyboard focus.
wait_dialog() {
  local id
  id=$(timeout 30 xdotool search --sync --onlyvisible --name '^Open$' | head -n1)
  [ -n "$id" ] || fail "$step: no dialog came up"
  for _ in $(seq 600); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ] && return 0
    sleep 0.1
  done
  fail "$step: the dialog did not get the keyboard focus"
}

# Checked right after the answer: the dialog must already be unmapped.
expect_dialog_gone() {
  if xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1; then
    fail "$step: the dialog is still on the screen after it returned"
  fi
}

# Presses Return until the dialog answers (for a minute at most): the
# chooser fills its list in the background, and a Return before that is
# ignored. With PATH, the path is typed again before each further Return,
# in case the busy chooser lost or completed some of its keys.
confirm_listed() {  # confirm_listed [PATH]
  local until=$((SECONDS + 60)) again=""
  while [ "$SECONDS" -lt "$until" ]; do
    if [ -n "${1:-}" ] && [ -n "$again" ]; then
      xdotool key ctrl+l ctrl+a
      xdotool type --delay 20 "$1"
    fi
    again=1
    xdotool key Return
    read_answer 3 && return 0
  done
  fail "$step: Return never confirmed a file"
}

expect_locale_kept() {
  expect numeric C
  expect half 0.5
}

# ---- 1: typed paths ----------------------------------------------------------

step="typed path"
echo "open" >&"$to_driver"
wait_dialog
xdotool key ctrl+l
xdotool type --delay 20 "$board/se/gone.wav"
xdotool key Return
xdotool key ctrl+l ctrl+a
xdotool type --delay 20 "$board/se/snare.mp3"
# A Return right after the typing is now and then lost while the chooser
# is still busy with the typed folder; it is pressed again until answered.
confirm_listed "$board/se/snare.mp3"
expect_dialog_gone
expect rc 1
expect file "$board/se/snare.mp3"
expect title snare.mp3
folder="$board/se/"
expect offset "${#folder}"
expect extension $((${#folder} + 6))
expect index 0
expect custom "Before files|*.*"
expect_locale_kept

# ---- 2: starts on the last file, with the filter asked for -----------------

step="last file"
echo "open 1" >&"$to_driver"
wait_dialog
confirm_listed
expect_dialog_gone
expect rc 1
expect file "$board/se/snare.mp3"
expect index 1
expect custom "Before files|*.wav;*.mp3;*.ogg"

# ---- 3: the Wave filter lists Kick.WAV only ---------------------------------

step="wave filter"
echo "open 2 fresh" >&"$to_driver"
wait_dialog
confirm_listed
expect_dialog_gone
expect rc 1
expect file "$board/se/Kick.WAV"
expect title Kick.WAV
expect index 2
expect custom "Before files|*.wav"
expect_locale_kept

# ---- 4: Escape cancels ----------------------------------------------------------

step="escape"
echo "open" >&"$to_driver"
wait_dialog
xdotool key Escape
read_answer 30 || fail "$step: no answer"
expect_dialog_gone
expect rc 0
expect file "$board/se/Kick.WAV"
expect index 2
expect custom "Before files|*.wav"
expect_locale_kept

echo "quit" >&"$to_driver"
wait "$driver_pid" || fail "driver exited with $?"
driver_pid=

if [ "$decimal" = "," ]; then
  echo "PASS (environment locale $wanted has ',' as decimal point)"
else
  echo "PASS (no comma locale available: LC_NUMERIC checked unchanged)"
fi

# Shared steps of the end-to-end checks: an Xvfb display, a board folder,
# the program started in it, screenshots, pixels, clicks.
# Sourced by run_e2e.sh; expects $work (a scratch folder) and $zarbelle.

failures=0
checks=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  checks=$((checks + 1))
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

# shellcheck source=../../tools/xvfb_display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/xvfb_display.sh"

# make_board FOLDER LIST_LINES... : se folder with the e2e sounds and a list.
make_board() {
  local folder=$1
  shift
  mkdir -p "$folder/se"
  cp "$sounds"/* "$folder/se/"
  : >"$folder/se_list.txt"
  local line
  for line in "$@"; do printf '%s\n' "$line" >>"$folder/se_list.txt"; done
}

# Where the board's client area starts on the screen: at 0,0 without a
# window manager. A script that runs one sets board_placed=1, and the place
# is read from the window once it appears.
board_x=0
board_y=0

# window_place ID : "X Y WIDTH HEIGHT" of a window's client area on the
# screen (xwininfo: xdotool's position is off under a reparenting window
# manager).
window_place() {
  xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF}
    END {print x, y, w, h}'
}

# start_board FOLDER : runs the program there, with disk audio to FOLDER.raw.
start_board() {
  board_folder=$1
  await_no_window
  audio_file="$work/$(basename "$board_folder").raw"
  rm -f "$audio_file"
  (cd "$board_folder" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio_file" \
    GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 HOME="$work/home" \
    XDG_RUNTIME_DIR="$work/runtime" exec "$zarbelle") &
  board_pid=$!
  await_board 200
}

# A board that has ended may leave its window on a busy server for a while:
# the next board's wait must not take that window for its own.
await_no_window() {
  for _ in $(seq 1200); do
    [ -z "$(xdotool search --name '^Zarbelle Ver1.0$' 2>/dev/null)" ] && return 0
    sleep 0.05
  done
  fail "an earlier board's window is still shown"
  return 1
}

# Every wait below is for something the board or the server will do, with
# a bound far past what a busy machine takes: only what never happens runs
# into it. TRIES x 50 ms, but no less than a minute.
await_board() {
  board_window=""
  local tries=$(($1 > 1200 ? $1 : 1200))
  for _ in $(seq "$tries"); do
    board_window=$(xdotool search --name '^Zarbelle Ver1.0$' 2>/dev/null | head -n1 || true)
    [ -n "$board_window" ] && break
    sleep 0.05
  done
  if [ -z "$board_window" ]; then
    fail "window did not appear"
    describe_board
    return 1
  fi
  if [ -n "${board_placed:-}" ]; then
    read -r board_x board_y _ _ <<<"$(settled_place "$board_window")"
  fi
  wait_first_frame
}

# settled_place ID : window_place once the window is on the screen and the
# window manager has stopped moving it.
settled_place() {
  local place last=""
  for _ in $(seq 100); do
    place=$(window_place "$1")
    if xwininfo -id "$1" 2>/dev/null | grep -q IsViewable && [ "$place" = "$last" ]; then
      break
    fi
    last=$place
    sleep 0.1
  done
  echo "$place"
}

# The window shows its white background at once and the board once its
# sounds are loaded: slot 1 is then green or magenta, never white (and the
# empty display is black).
wait_first_frame() {
  local colour
  for _ in $(seq 150); do
    shot first_frame
    colour=$(pixel $((board_x + 150)) $((board_y + 150)))
    [ "$colour" != '#FFFFFF' ] && [ "$colour" != '#000000' ] && { sleep 0.2; return 0; }
    sleep 0.1
  done
  fail "nothing drawn"
  echo "  windows named as the board: $(xdotool search --name '^Zarbelle Ver1.0$' 2>/dev/null | tr '\n' ' ')(waited on $board_window)" >&2
  describe_board
  return 1
}

# What a board that showed no window is doing: its exit code, or where its
# threads are.
describe_board() {
  if ! kill -0 "$board_pid" 2>/dev/null; then
    wait "$board_pid" 2>/dev/null
    echo "  the program had ended with $?" >&2
  elif command -v gdb >/dev/null; then
    echo "  the program runs; its threads:" >&2
    gdb -p "$board_pid" -batch -ex 'thread apply all bt 12' 2>/dev/null |
      grep -E '^(Thread|#)' | head -n 80 >&2 || true
  fi
}

# stop_board : Escape, then the exit code in $board_exit.
stop_board() {
  xdotool windowfocus --sync "$board_window" 2>/dev/null || true
  xdotool key Escape
  wait_exit
}

wait_exit() {
  board_exit=""
  for _ in $(seq 1200); do
    if ! kill -0 "$board_pid" 2>/dev/null; then break; fi
    sleep 0.05
  done
  if kill -0 "$board_pid" 2>/dev/null; then
    kill "$board_pid"
    board_exit=killed
  fi
  wait "$board_pid" 2>/dev/null
  local code=$?
  [ "$board_exit" = killed ] || board_exit=$code
}

shot() {  # shot NAME : screenshot of the whole display into $work/NAME.png
  sleep 0.15
  import -window root "$work/$1.png"
  last_shot="$work/$1.png"
}

pixel() {  # pixel X Y : #RRGGBB of the last screenshot
  convert "$last_shot" -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n1
}

pixel_is() {  # pixel_is X Y #RRGGBB
  local got
  got=$(pixel "$1" "$2")
  [ "$got" = "$3" ] || {
    echo "  pixel $1,$2 is $got, expected $3" >&2
    return 1
  }
}

now_ms() { awk -v now="$EPOCHREALTIME" 'BEGIN { printf "%.0f", now * 1000 }'; }

# pixel_soon X Y #RRGGBB : pixel_is on the last screenshot, and on new ones
# until it holds, for half a minute at most: the board draws what an input
# asked for in its next frames, however long a busy machine makes them.
# Only for what the board does not come to by itself (a one-shot sound
# also goes green when it ends): pixel_within says how long may pass.
pixel_soon() { pixel_within 30 "$@"; }

# pixel_within SECONDS X Y #RRGGBB : the same, for SECONDS at most.
pixel_within() {
  local until
  until=$(awk -v now="$EPOCHREALTIME" -v s="$1" 'BEGIN { printf "%.0f", (now + s) * 1000 }')
  shift
  while ! pixel_is "$@" 2>/dev/null; do
    [ "$(now_ms)" -ge "$until" ] && {
      pixel_is "$@"
      return 1
    }
    shot "retry"
  done
}

click_at() {  # click_at X Y [BUTTON]
  xdotool mousemove "$1" "$2"
  sleep 0.05
  xdotool click "${3:-1}"
  sleep 0.15
}

# ctrl_click_at X Y : a click with Ctrl held, in the board's window.
ctrl_click_at() {
  xdotool windowfocus --sync "$board_window" 2>/dev/null || true
  xdotool mousemove "$1" "$2"
  xdotool keydown ctrl
  sleep 0.1
  xdotool click 1
  sleep 0.1
  xdotool keyup ctrl
}

audio_bytes() { stat -c %s "$audio_file" 2>/dev/null || echo 0; }

# peak_since OFFSET : peak absolute sample of the device output after OFFSET
# bytes (the disk driver writes the device format, read from the output).
peak_since() {
  local offset=$1
  tail -c +"$((offset + 1))" "$audio_file" >"$work/tail.raw"
  sox -t raw -r 48000 -e "$audio_encoding" -b "$audio_bits" -c 2 "$work/tail.raw" -n stat 2>&1 |
    awk '/Maximum amplitude/ {print $3}'
}

# wait_dialog : the id of the file dialog once it is on screen, in $dialog.
wait_dialog() {
  dialog=""
  for _ in $(seq 600); do
    dialog=$(xdotool search --onlyvisible --name '^Open$' 2>/dev/null | head -n1 || true)
    [ -n "$dialog" ] && return 0
    sleep 0.1
  done
  return 1
}

dialog_gone() {
  for _ in $(seq 600); do
    xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# choose_file PATH : types PATH into the open dialog and confirms.
choose_file() {
  xdotool windowfocus "$dialog" 2>/dev/null || true
  sleep 0.3
  xdotool key ctrl+l
  sleep 0.2
  xdotool type --delay 15 "$1"
  sleep 0.2
  xdotool key Return
}

# peak_between FROM TO : peak absolute sample of the device output between
# two byte offsets.
peak_between() {
  tail -c +"$(($1 + 1))" "$audio_file" | head -c "$(($2 - $1))" >"$work/between.raw"
  sox -t raw -r 48000 -e "$audio_encoding" -b "$audio_bits" -c 2 "$work/between.raw" -n stat 2>&1 |
    awk '/Maximum amplitude/ {print $3}'
}

# check_red_while_sounding DESCRIPTION X Y : a slot still sounding (fading)
# is drawn red. The screenshot is held against the sound the device had
# played when it was taken: red passes; any other colour fails while the
# last 50 ms played before it still held sound (above 0.01); and when the
# sound had already ended there, the screenshot came too late to tell (a
# busy machine) and nothing is judged.
check_red_while_sounding() {
  local what=$1 x=$2 y=$3 at peak
  shot sounding
  at=$(audio_bytes)
  pixel_is "$x" "$y" "$RED" 2>/dev/null && {
    check "$what" true
    return
  }
  peak=$(peak_between $((at > 9600 ? at - 9600 : 0)) "$at")
  if awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.01) }'; then
    check "$what (still heard at $peak)" pixel_is "$x" "$y" "$RED"
  else
    echo "not judged: $what (the screenshot came after the sound had ended)"
  fi
}

# audio_pass SECONDS : waits until the device has played SECONDS more (a
# minute at most), so that what it had mixed before now is in the file.
audio_pass() {
  local target until=$((SECONDS + 60))
  target=$(($(audio_bytes) + $(awk -v s="$1" -v b="$audio_bits" 'BEGIN { printf "%d", s * 48000 * 2 * b / 8 }')))
  while [ "$(audio_bytes)" -lt "$target" ]; do
    [ "$SECONDS" -ge "$until" ] && return 1
    sleep 0.02
  done
}

# level_peak SECONDS : peak of the device output over the next SECONDS of
# sound (however long the device takes to play them).
level_peak() {
  local from
  from=$(audio_bytes)
  audio_pass "$1" || echo "  the device played less than $1 s in a minute" >&2
  peak_since "$from"
}

heard() {  # heard : the next half second holds sound
  local peak
  peak=$(level_peak 0.5)
  awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.005) }' || {
    echo "  peak $peak" >&2
    return 1
  }
}

silent_soon() {  # silent_soon : the device output falls silent within a minute
  local peak
  for _ in $(seq 120); do
    peak=$(level_peak 0.3)
    awk -v p="${peak:-1}" 'BEGIN { exit !(p < 0.001) }' && return 0
  done
  echo "  still heard at $peak" >&2
  return 1
}

near() {  # near VALUE EXPECTED TOLERANCE
  awk -v v="$1" -v e="$2" -v t="$3" 'BEGIN { d = v - e; if (d < 0) d = -d; exit !(d <= t) }'
}

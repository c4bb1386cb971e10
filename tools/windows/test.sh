#!/usr/bin/env bash
# The Windows program's tests under Wine, in an Xvfb display of their own:
# the unit suite on the fake platform and the real layer's integration
# tests (ctest, through the build's Wine wrapper), then zarbelle.exe as a
# user meets it: page 1 on the screen (held to the Linux build's, when that
# build is there), a click heard through SDL's disk
# audio driver, a sound chosen with the mouse in the system's file dialog,
# Escape saving both files, and a second copy refused with 255; then the
# outputs chosen by name through SDL's WASAPI driver, heard on a sound
# server of the check's own (wasapi_outputs.sh).
#   tools/windows/test.sh [BUILD_FOLDER [LINUX_ZARBELLE]]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-win64}
linux_zarbelle=${2:-$root/build/zarbelle}
started=$(date +%s)
ZARBELLE_TESTS=ON bash "$root/tools/windows/build.sh" "$build" || exit 1
built=$(date +%s)

# Wine in a prefix of the build folder's own, made on first use.
prefix=$build/wine
wine_run=$root/tools/windows/wine_run.sh
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all

work=$(mktemp -d /tmp/zarbelle-win-e2e-XXXXXX)
cleanup() {
  [ -n "${board_pid:-}" ] && kill "$board_pid" 2>/dev/null
  WINEPREFIX=$prefix wineserver -k 2>/dev/null
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=../../tests/support/e2e_lib.sh
source "$root/tests/support/e2e_lib.sh"

# ---- the unit suite and the real layer, under Wine ---------------------------
if (cd "$build" && ctest -j2 --output-on-failure >"$work/ctest.log" 2>&1); then
  echo "ok: unit and integration tests under Wine ($(grep -o '[0-9]*% tests passed.*' "$work/ctest.log"))"
  checks=$((checks + 1))
else
  cat "$work/ctest.log" >&2
  checks=$((checks + 1))
  fail "unit and integration tests under Wine"
fi
tested=$(date +%s)

# ---- the program --------------------------------------------------------------
# start_board runs $zarbelle in the board folder: here the Windows program
# under Wine, whose paths of the build machine are on drive Z:.
zarbelle=$work/zarbelle-wine
printf '#!/bin/sh\nexec "%s" "%s" "%s" "$@"\n' "$wine_run" "$prefix" "$build/zarbelle.exe" >"$zarbelle"
chmod +x "$zarbelle"
audio_encoding=signed-integer
audio_bits=16
board_placed=1
sounds=$work/sounds
mkdir -p "$sounds" "$work/home" "$work/runtime"
sox -R -D -n -r 48000 -c 2 -b 16 "$sounds/long tone.wav" synth 4 sine 330 gain -6
sox -R -D -n -r 44100 -c 2 "$sounds/chime.ogg" synth 3 sine 660 gain -6
sox -R -D -n -r 44100 -c 2 "$sounds/beep.mp3" synth 3 sine 880 gain -6
head -c 4096 /dev/urandom >"$sounds/noise.wav"
GREEN='#00FF00' RED='#FF0000' MAGENTA='#FF00FF'

start_display "$work"
board="$work/board"
make_board "$board" "long tone.wav" "no_sound" "chime.ogg" "beep.mp3" "noise.wav"

# The Linux build's page 1 on the same display, to hold the Windows one to.
if [ -x "$linux_zarbelle" ]; then
  saved_zarbelle=$zarbelle
  zarbelle=$linux_zarbelle
  linux_board="$work/linux"
  cp -r "$board" "$linux_board"
  start_board "$linux_board" && shot linux
  convert "$last_shot" -crop "1280x720+$board_x+$board_y" +repage "$work/linux_page.png"
  cp "$work/linux_page.png" "$build/linux_page1.png"
  stop_board
  zarbelle=$saved_zarbelle
fi

start_board "$board"
shot windows_start
check "slot 1 wav loaded (green)" pixel_is $((board_x + 150)) $((board_y + 150)) "$GREEN"
check "slot 2 empty (magenta)" pixel_is $((board_x + 350)) $((board_y + 150)) "$MAGENTA"
check "slot 3 ogg loaded" pixel_is $((board_x + 550)) $((board_y + 150)) "$GREEN"
check "slot 4 mp3 loaded" pixel_is $((board_x + 750)) $((board_y + 150)) "$GREEN"
check "slot 5 random bytes refused" pixel_is $((board_x + 950)) $((board_y + 150)) "$MAGENTA"
check "window client area is 1280x720" test "$(window_place "$board_window" | cut -d' ' -f3-)" = "1280 720"
convert "$last_shot" -crop "1280x720+$board_x+$board_y" +repage "$work/windows_page.png"
cp "$work/windows_page.png" "$build/windows_page1.png"
if [ -e "$work/linux_page.png" ]; then
  # The same face (GDI hands over IPA Gothic's own file), but the glyphs
  # come out a little lighter and wider than the Linux build's SDL_ttf and
  # FreeType (Debian's, with HarfBuzz) draw them: everything else is the
  # same, so the pixels that differ stay a small share, all in the text.
  differing=$(compare -metric AE "$work/linux_page.png" "$work/windows_page.png" null: 2>&1 || true)
  compare "$work/linux_page.png" "$work/windows_page.png" "$build/page1_difference.png" 2>/dev/null
  check "page 1 as the Linux build draws it but for the glyphs ($differing of 921600 pixels differ)" \
    awk -v d="$differing" 'BEGIN { exit !(d ~ /^[0-9]+$/ && d < 18432) }'
fi

(cd "$board" && timeout 60 "$zarbelle" 2>"$work/second.err")
second=$?
check "second copy ends with 255" test "$second" -eq 255
check "second copy says the board is open ($(cat "$work/second.err"))" grep -q "already open" "$work/second.err"
check "first copy still runs" kill -0 "$board_pid"

# Played from the command line: through the pipe of the user's alone.
remote() {
  (cd "$work" && timeout 120 "$zarbelle" "$@" 2>/dev/null)
  remote_exit=$?
}
remote --toggle 1
check "zarbelle --toggle 1 is taken (exit $remote_exit)" test "$remote_exit" -eq 0
shot remote_playing
check "and slot 1 plays (red)" pixel_soon $((board_x + 150)) $((board_y + 150)) "$RED"
remote --stop 1
check "zarbelle --stop 1 is taken (exit $remote_exit)" test "$remote_exit" -eq 0
shot remote_stopped
check "and slot 1 stops (green)" pixel_soon $((board_x + 150)) $((board_y + 150)) "$GREEN"
remote --page 9
check "zarbelle --page 9 is refused with 2 (exit $remote_exit)" test "$remote_exit" -eq 2

before=$(audio_bytes)
click_at $((board_x + 150)) $((board_y + 150))
shot playing
check "playing slot is red" pixel_is $((board_x + 150)) $((board_y + 150)) "$RED"
sleep 0.6
peak=$(peak_since "$before")
check "the click is heard through the disk driver (peak $peak)" awk -v p="$peak" 'BEGIN { exit !(p > 0.05) }'
click_at $((board_x + 150)) $((board_y + 150))

# The system's dialog, with the mouse alone: a right click on slot 2 opens
# it in se/, a double click on the first file of its list (beep.mp3; Wine's
# dialog lays it out at the same place every time) chooses it.
xdotool mousemove $((board_x + 350)) $((board_y + 150))
sleep 0.1
xdotool click 3
dialog=""
for _ in $(seq 100); do
  dialog=$(xdotool search --onlyvisible --name '^Open$' 2>/dev/null | head -n1 || true)
  [ -n "$dialog" ] && break
  sleep 0.1
done
check "right click opens the file dialog" test -n "$dialog"
if [ -n "$dialog" ]; then
  item_x=${ZARBELLE_DIALOG_ITEM_X:-136} item_y=${ZARBELLE_DIALOG_ITEM_Y:-40}
  read -r dx dy _ _ <<<"$(window_place "$dialog")"
  # The dialog fills its list a while after it shows (long on a busy
  # machine): the double click waits for the first file's name to be drawn
  # (dark pixels where it goes; half a minute at most).
  item_drawn() {
    local darkest
    darkest=$(convert "$last_shot" -crop "120x16+$((dx + item_x - 60))+$((dy + item_y - 8))" +repage \
      -colorspace Gray -format '%[fx:minima]' info: 2>/dev/null)
    awk -v d="${darkest:-1}" 'BEGIN { exit !(d < 0.4) }'
  }
  for _ in $(seq 150); do
    shot dialog
    item_drawn && break
    sleep 0.05
  done
  check "the dialog lists the sound folder's files" item_drawn
  cp "$last_shot" "$build/windows_dialog.png"
  xdotool mousemove $((dx + item_x)) $((dy + item_y))
  sleep 0.2
  xdotool click --repeat 2 --delay 80 1
  gone=""
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1 || { gone=1; break; }
    sleep 0.1
  done
  check "a double click on a file closes the dialog" test -n "$gone"
  sleep 1
  shot chosen
  check "the chosen mp3 is loaded in slot 2 (green)" pixel_is $((board_x + 350)) $((board_y + 150)) "$GREEN"
fi

stop_board
check "Escape ends with 0" test "$board_exit" = 0
check "slot list written with 120 lines" test "$(wc -l <"$board/se_list.txt")" -eq 120
check "slot list keeps the names and the chosen one" \
  test "$(head -n 4 "$board/se_list.txt" | tr -d '\r' | tr '\n' '|')" = \
  "long tone.wav|beep.mp3|chime.ogg|beep.mp3|"
check "settings written" test "$(tr -d '\r' <"$board/config.txt")" = $'50.000000\n50.000000\n1'

programmed=$(date +%s)

# ---- the outputs chosen by name, through WASAPI ------------------------------
bash "$root/tools/windows/wasapi_outputs.sh" "$build" 2>&1
outputs_exit=$?
if [ "$outputs_exit" -eq 77 ]; then
  echo "skipped: the outputs through WASAPI (see above)"
else
  checks=$((checks + 1))
  [ "$outputs_exit" -eq 0 ] && echo "ok: the outputs through WASAPI" ||
    fail "the outputs through WASAPI (exit $outputs_exit)"
fi

echo "Windows: built in $((built - started)) s, unit and integration tests $((tested - built)) s," \
  "the program $((programmed - tested)) s, the outputs through WASAPI $(($(date +%s) - programmed)) s"
echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]

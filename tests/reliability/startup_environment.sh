#!/usr/bin/env bash
# The whole program started where something is missing: no sound device, no
# display, no font with Japanese glyphs, no font at all. It runs (or, without
# a display, ends with 255 and touches no file) and never crashes.
#   startup_environment.sh ZARBELLE FIXTURE_DIR
set -uo pipefail
zarbelle=$(readlink -f "$1")
fixtures=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/zarbelle-startup-XXXXXX)
mkdir -p "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
trap 'stop_display; [ "${board_pid:-}" ] && kill "$board_pid" 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=../support/e2e_lib.sh
source "$here/../support/e2e_lib.sh"

GREEN='#00FF00' MAGENTA='#FF00FF' TEXT='#007F7F'

# board FOLDER : a board whose first two slots name sounds that load, the
# third one a name with no file behind it.
board() {
  mkdir -p "$1/se"
  cp "$fixtures/tone_pcm16.wav" "$1/se/tone.wav"
  cp "$fixtures/tone_vorbis.ogg" "$1/se/chime.ogg"
  printf 'tone.wav\nchime.ogg\ngone.mp3\n' >"$1/se_list.txt"
}

# start_in FOLDER [VAR=VALUE...] : the program in FOLDER with that
# environment; waits for its window and its first frame.
start_in() {
  local folder=$1
  shift
  (cd "$folder" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
    "$@" "$zarbelle") &
  board_pid=$!
  await_board 300
}

# fonts_conf FILE FOLDER : a fontconfig file that knows only FOLDER.
fonts_conf() {
  cat >"$1" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>$2</dir>
  <cachedir>$work/fontcache</cachedir>
</fontconfig>
EOF
}

# text_pixels X Y W H : how many pixels of the name colour the last
# screenshot has in that box.
text_pixels() {
  convert "$last_shot" -crop "$3x$4+$1+$2" -depth 8 txt:- | grep -c "$TEXT" || true
}

lines() { head -n "$2" "$1" | tr '\n' '|'; }

start_display "$work"

# ---- no sound device --------------------------------------------------------
b="$work/no_device"
board "$b"
start_in "$b" SDL_AUDIODRIVER=zarbelle_no_such_driver
# The sounds load as with a device, and a band across the top says there is
# no output.
check "no device: slot 1 loaded (green)" pixel_is 150 150 "#00FF00"
check "no device: slot 2 loaded (green)" pixel_is 350 150 "#00FF00"
check "no device: the no-output band" pixel_is 640 4 "#DC0000"
# Clicks on the slots, the page buttons and stop-all do nothing harmful.
for xy in "150 150" "350 150" "1100 138" "1100 238" "1100 657"; do
  # shellcheck disable=SC2086
  click_at $xy
done
check "no device: still runs after clicks" kill -0 "$board_pid"
stop_board
check "no device: Escape ends with 0" test "$board_exit" = 0
check "no device: settings written" test "$(wc -l <"$b/config.txt")" -eq 3
check "no device: list keeps the names of the sounds it could not load" \
  test "$(lines "$b/se_list.txt" 3)" = "tone.wav|chime.ogg|gone.mp3|"
check "no device: list of 120 lines" test "$(wc -l <"$b/se_list.txt")" -eq 120

# ---- no display -------------------------------------------------------------
# Without a display the program ends at once with 255 and creates or changes
# neither file.
fresh="$work/no_display_fresh"
kept="$work/no_display_kept"
board "$fresh"
rm -f "$fresh/se_list.txt"
board "$kept"
printf '12\n34\n0\n' >"$kept/config.txt"
touch -d '2001-02-03 04:05:06' "$kept/config.txt" "$kept/se_list.txt"
before=$(cd "$kept" && stat -c '%n %s %Y' config.txt se_list.txt && md5sum config.txt se_list.txt)
for driver in unset x11; do
  for folder in "$fresh" "$kept"; do
    video=()
    [ "$driver" = x11 ] && video=(SDL_VIDEODRIVER=x11)
    (cd "$folder" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
      XDG_RUNTIME_DIR="$work/runtime" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
      "${video[@]}" timeout -s KILL 120 "$zarbelle") >"$work/no_display.log" 2>&1
    code=$?
    check "no display ($driver, $(basename "$folder")): ends with 255 (got $code)" test "$code" -eq 255
  done
done
check "no display: no settings file created" test ! -e "$fresh/config.txt"
check "no display: no slot list created" test ! -e "$fresh/se_list.txt"
after=$(cd "$kept" && stat -c '%n %s %Y' config.txt se_list.txt && md5sum config.txt se_list.txt)
check "no display: existing files unchanged" test "$before" = "$after"
check "no display: nothing left beside them" test -z "$(cd "$kept" && ls ./*.new 2>/dev/null)"

# ---- a Latin font only ------------------------------------------------------
latin=$(find /usr/share/fonts -name DejaVuSans.ttf -print -quit)
if [ -z "$latin" ]; then
  fail "DejaVuSans.ttf not installed (fonts-dejavu-core)"
else
  mkdir -p "$work/latin"
  cp "$latin" "$work/latin/"
  fonts_conf "$work/latin.conf" "$work/latin"
  b="$work/latin_font"
  board "$b"
  start_in "$b" FONTCONFIG_FILE="$work/latin.conf"
  check "Latin font: slot 1 loaded" pixel_is 150 150 "$GREEN"
  check "Latin font: slot 3 empty" pixel_is 550 150 "$MAGENTA"
  # Hovering a slot writes its name at the top edge, in the Latin face.
  xdotool mousemove 150 150
  sleep 0.3
  shot latin_hover
  drawn=$(text_pixels 0 0 1280 24)
  check "Latin font: the hovered slot's name is drawn ($drawn pixels)" test "$drawn" -gt 20
  check "Latin font: still runs" kill -0 "$board_pid"
  stop_board
  check "Latin font: Escape ends with 0" test "$board_exit" = 0
  check "Latin font: list written" test "$(lines "$b/se_list.txt" 3)" = "tone.wav|chime.ogg|gone.mp3|"
fi

# ---- no font at all ---------------------------------------------------------
mkdir -p "$work/nofonts"
fonts_conf "$work/nofonts.conf" "$work/nofonts"
b="$work/no_font"
board "$b"
start_in "$b" FONTCONFIG_FILE="$work/nofonts.conf"
check "no font: slot 1 loaded" pixel_is 150 150 "$GREEN"
xdotool mousemove 150 150
sleep 0.3
click_at 1100 138
check "no font: still runs after hover and a page turn" kill -0 "$board_pid"
stop_board
check "no font: Escape ends with 0" test "$board_exit" = 0
check "no font: list written" test "$(wc -l <"$b/se_list.txt")" -eq 120

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]

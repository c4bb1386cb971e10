#!/usr/bin/env bash
# The whole program under Xvfb, as a user meets it: start, look, click,
# listen through SDL's disk audio driver, leave, start again.
#   run_e2e.sh ZARBELLE FIXTURE_DIR CLOSE_WINDOW DROP_FILES
set -uo pipefail
zarbelle=$1
fixtures=$2
close_window=$3
drop_files=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/zarbelle-e2e-XXXXXX)
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
trap 'stop_display; [ "${board_pid:-}" ] && kill "$board_pid" 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=../support/e2e_lib.sh
source "$here/../support/e2e_lib.sh"

# The device writes 16-bit stereo at 48 kHz.
audio_encoding=signed-integer
audio_bits=16

# Sounds long enough to see them play.
sounds="$work/sounds"
mkdir -p "$sounds"
sox -R -D -n -r 48000 -c 2 -b 16 "$sounds/long tone.wav" synth 4 sine 330 gain -6
sox -R -D -n -r 44100 -c 2 "$sounds/chime.ogg" synth 3 sine 660 gain -6
sox -R -D -n -r 44100 -c 2 "$sounds/beep.mp3" synth 3 sine 880 gain -6
# A sound that outlasts every wait for what the board draws (a minute at
# the disk driver's pace is 45 s), where a check must tell a stop from the
# sound's own end: a stop seen at all is then a stop.
sox -R -D -n -r 8000 -c 1 -b 16 "$sounds/held tone.wav" synth 60 sine 330 gain -6
cp "$fixtures/tone_pcm16.wav" "$sounds/short.wav"
head -c 4096 /dev/urandom >"$sounds/noise.wav"

GREEN='#00FF00' RED='#FF0000' MAGENTA='#FF00FF' BLUE='#0000FF' WHITE='#FFFFFF'

start_display "$work"

# ---- the board opens, refuses a second copy, ends on Escape --------------
board="$work/board"
make_board "$board" "held tone.wav" "no_sound" "chime.ogg" "beep.mp3" "noise.wav"
start_board "$board"
shot start
check "slot 1 loaded (green)" pixel_is 150 150 "$GREEN"
check "slot 2 empty (magenta)" pixel_is 350 150 "$MAGENTA"
check "slot 3 ogg loaded" pixel_is 550 150 "$GREEN"
check "slot 4 mp3 loaded" pixel_is 750 150 "$GREEN"
check "slot 5 random bytes refused" pixel_is 950 150 "$MAGENTA"
check "play-mode button red (press)" pixel_is 1045 560 "$RED"
check "window is 1280x720" test "$(xdotool getwindowgeometry "$board_window" | grep -o '[0-9]*x[0-9]*')" = 1280x720

(cd "$board" && XDG_RUNTIME_DIR="$work/runtime" timeout 10 "$zarbelle")
check "second copy ends with 255" test $? -eq 255
check "first copy still runs" kill -0 "$board_pid"

# ---- hover, click to play, click to stop -----------------------------------
xdotool mousemove 150 150
shot hover
check "hover halo around slot 1" pixel_soon 25 100 "$BLUE"
before=$(audio_bytes)
click_at 150 150
shot playing
check "playing slot is red" pixel_soon 150 150 "$RED"
audio_pass 0.5
peak=$(peak_since "$before")
check "the click is heard (peak $peak)" awk -v p="$peak" 'BEGIN { exit !(p > 0.05) }'
click_at 150 150
shot stopped
check "second click stops it" pixel_soon 150 150 "$GREEN"
audio_pass 0.1
quiet_from=$(audio_bytes)
audio_pass 0.3
peak=$(peak_since "$quiet_from")
check "silent once stopped (peak $peak)" awk -v p="$peak" 'BEGIN { exit !(p < 0.001) }'

stop_board
check "Escape ends with 0" test "$board_exit" = 0
check "slot list written with 120 lines" test "$(wc -l <"$board/se_list.txt")" -eq 120
check "slot list keeps the names" test "$(head -n 4 "$board/se_list.txt" | tr '\n' '|')" = \
  "held tone.wav|no_sound|chime.ogg|beep.mp3|"
check "settings written" test "$(cat "$board/config.txt")" = $'50.000000\n50.000000\n1'

# ---- the close button ends it the same way ---------------------------------
rm -f "$board/config.txt" "$board/se_list.txt"
start_board "$board"
"$close_window" "$board_window"
wait_exit
check "closing the window ends with 0" test "$board_exit" = 0
check "and still writes both files" test -s "$board/config.txt" -a -s "$board/se_list.txt"

# Further checks, one file per feature, share this display and the helpers.
for part in "$here"/e2e_*.part.sh; do
  [ -e "$part" ] || continue
  # shellcheck source=/dev/null
  source "$part"
done

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]

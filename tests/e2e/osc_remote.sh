#!/usr/bin/env bash
# An OSC client of the tests (osc_client.py, raw OSC over UDP) plays the
# running board while its window shows it: OSC turned on in the settings
# panel with the mouse, buttons played and stopped, a page and a level
# set, the state read back by asking and by subscribing, garbage ignored,
# the port opened to the network and closed again, the setting kept.
#   osc_remote.sh ZARBELLE
set -uo pipefail
zarbelle=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/zarbelle-osc-XXXXXX)
mkdir -p "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
trap 'stop_display; [ "${watch_pid:-}" ] && kill "$watch_pid" 2>/dev/null;
  [ "${board_pid:-}" ] && kill "$board_pid" 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=../support/e2e_lib.sh
source "$here/../support/e2e_lib.sh"

audio_encoding=signed-integer
audio_bits=16
GREEN='#00FF00' RED='#FF0000' TEAL='#007F7F'
OSC_X=1011 OSC_Y=163        # the OSC switch in the settings panel (its right column)
NETWORK_X=1011 NETWORK_Y=251 # the switch that opens it to the network

sounds="$work/sounds"
mkdir -p "$sounds"
sox -R -D -n -r 48000 -c 2 -b 16 "$sounds/long.wav" synth 30 sine 440 gain -3
sox -R -D -n -r 48000 -c 2 -b 16 "$sounds/other.wav" synth 30 sine 660 gain -3

client() { timeout 60 python3 "$here/osc_client.py" "$@"; }
# A free UDP port on 127.0.0.1 for the board.
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# bound : the address the board's port is bound to, as ss shows it.
bound() { ss -ulnH "sport = :$port" | awk '{print $4}'; }



# answer_soon PATTERN PATH ARG... : asks until the answer holds PATTERN
# (the board may still be opening its port); the answer in $answer.
answer_soon() {
  local pattern=$1
  shift
  for _ in $(seq 30); do
    answer=$(timeout 3 python3 "$here/osc_client.py" ask "$port" "$@" 2>/dev/null)
    grep -qE "$pattern" <<<"$answer" && return 0
  done
  echo "  answer: '$answer'" >&2
  return 1
}

# listening_soon ADDRESS : the port is bound to ADDRESS:port within a minute.
listening_soon() {
  for _ in $(seq 600); do
    [ "$(bound)" = "$1:$port" ] && return 0
    sleep 0.1
  done
  echo "  bound: '$(bound)'" >&2
  return 1
}

start_display "$work"
board="$work/board"
list=("long.wav")
for _ in $(seq 2 40); do list+=(""); done
list+=("other.wav")
make_board "$board" "${list[@]}"
printf 'osc.port = %s\n' "$port" >"$board/zarbelle.txt"
start_board "$board"
check "the board runs with slot 1 loaded (green)" pixel_is 150 150 "$GREEN"
check "OSC is off at first: nothing listens on port $port" test -z "$(bound)"

# The panel, and its OSC switch turned on with the mouse.
click_at 1100 309
check "the panel opens (title bar)" pixel_soon 300 80 "$TEAL"
check "the OSC switch is off" pixel_is $OSC_X $OSC_Y "$GREEN"
click_at 760 $OSC_Y
check "a click turns OSC on" pixel_soon $OSC_X $OSC_Y "$RED"
check "it listens on 127.0.0.1 alone" listening_soon 127.0.0.1
sleep 0.5
shot panel_osc_on
xdotool key F2
check "F2 closes the panel" pixel_soon 150 150 "$GREEN"

# A subscriber: the whole board at first, then each change.
client watch "$port" 60 "/zarbelle/state 1 1 " >"$work/watch.txt" &
watch_pid=$!
for _ in $(seq 600); do
  grep -q '^/zarbelle/state 120 ' "$work/watch.txt" && break
  sleep 0.1
done
check "a subscriber is sent every button's state" \
  test "$(grep -c '^/zarbelle/state ' "$work/watch.txt")" -ge 120
check "and the page" grep -qx '/zarbelle/page 1' "$work/watch.txt"

client send "$port" /zarbelle/play i1
check "/zarbelle/play 1: slot 1 drawn playing (red)" pixel_soon 150 150 "$RED"
check "/zarbelle/play 1: heard" heard
wait "$watch_pid"
watch_pid=""
check "the subscriber heard slot 1 start" grep -q '^/zarbelle/state 1 1 ' "$work/watch.txt"
check "/zarbelle/state 1: playing, under 30 s left, loaded" \
  answer_soon '^/zarbelle/state 1 1 (2[0-9]|30)\.[0-9]+ 1$' /zarbelle/state i1
check "/zarbelle/state 2: an empty button" answer_soon '^/zarbelle/state 2 0 0\.000 0$' \
  /zarbelle/state f2

client send "$port" /zarbelle/level f100
peak_full=$(level_peak 0.5)
client send "$port" /zarbelle/level i25
# The message is sent without an answer: the level is heard once the strip
# shows it and what was mixed before has played.
strip_low() {
  shot level
  test "$(pixel 1245 650)" != "$(pixel 1245 400)" -a "$(pixel 1245 400)" = "$(pixel 1245 100)"
}
strip_low_soon() {
  for _ in $(seq 60); do strip_low && return 0; sleep 0.3; done
  return 1
}
check "/zarbelle/level 25: the strip shows it" strip_low_soon
audio_pass 0.2
peak_low=$(level_peak 0.5)
check "/zarbelle/level 25: quieter than at 100 ($peak_low against $peak_full)" \
  awk -v l="${peak_low:-1}" -v f="${peak_full:-0}" 'BEGIN { exit !(f > 0.05 && l < f * 0.7) }'
client send "$port" /zarbelle/level f50
client send "$port" /zarbelle/stop i1
check "/zarbelle/stop 1: green" pixel_soon 150 150 "$GREEN"
check "/zarbelle/stop 1: silent" silent_soon

client send "$port" /zarbelle/page i3
check "/zarbelle/page 3: the page shows slot 41 loaded" pixel_soon 150 150 "$GREEN"
check "/zarbelle/page asked: 3" answer_soon '^/zarbelle/page 3$' /zarbelle/page
client send "$port" /zarbelle/toggle f41
check "/zarbelle/toggle 41 (a float): slot 41 plays" pixel_soon 150 150 "$RED"
check "/zarbelle/toggle 41: heard" heard
shot page3_playing
client send "$port" /zarbelle/fade_all
check "/zarbelle/fade_all: silent once faded" silent_soon
client send "$port" /zarbelle/stop_all
check "/zarbelle/stop_all: green" pixel_soon 150 150 "$GREEN"

# Garbage, a huge datagram, wrong arguments and unknown addresses.
client raw "$port" huge
client raw "$port" ff0013
client raw "$port" 2f7a6172
client send "$port" /zarbelle/play i500
client send "$port" /zarbelle/play f41.5
client send "$port" /zarbelle/nothing i1
client send "$port" /zarbelle/stop_all i1
check "the board answers after the garbage" answer_soon '^/zarbelle/page 3$' /zarbelle/page
check "and played nothing of it" pixel_is 150 150 "$GREEN"
client send "$port" /zarbelle/play i41
check "a good message after the garbage plays" pixel_soon 150 150 "$RED"
client send "$port" /zarbelle/stop_all

# Opened to the network, then back to 127.0.0.1 alone.
click_at 1100 309
check "the panel opens again" pixel_soon 300 80 "$TEAL"
click_at 760 $NETWORK_Y
check "a click opens OSC to the network" pixel_soon $NETWORK_X $NETWORK_Y "$RED"
check "it listens on every address" listening_soon 0.0.0.0
sleep 0.5
shot panel_osc_network
click_at 760 $NETWORK_Y
check "a click closes it to the network" pixel_soon $NETWORK_X $NETWORK_Y "$GREEN"
check "127.0.0.1 alone again" listening_soon 127.0.0.1
xdotool key F2
check "the panel closes" pixel_soon 150 150 "$GREEN"

stop_board
check "Escape ends the board with 0" test "$board_exit" = 0
check "the port closed with it" test -z "$(bound)"
check "OSC's switch is kept in zarbelle.txt" grep -qx 'osc.enabled = on' "$board/zarbelle.txt"
check "and its port" grep -qx "osc.port = $port" "$board/zarbelle.txt"
start_board "$board"
check "started again, OSC listens at once" answer_soon '^/zarbelle/page 1$' /zarbelle/page
stop_board

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]

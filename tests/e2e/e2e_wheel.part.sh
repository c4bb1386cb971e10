# The wheel over a playing button turns that button's own level in 1 dB
# steps, heard at once: the level of what the device plays, steady before
# and steady after N notches, is N dB apart. Only levels are judged: the
# steady parts are found in the recording itself, however long it takes.
board="$work/wheel"
make_board "$board" "long tone.wav"
start_board "$board"

# rms_db SECONDS : RMS level, dBFS, of the next SECONDS the device plays.
rms_db() {
  local from to
  from=$(($(audio_bytes) / 4 * 4))
  audio_pass "$1" || return 1
  to=$(($(audio_bytes) / 4 * 4))
  tail -c +"$((from + 1))" "$audio_file" | head -c "$((to - from))" >"$work/window.raw"
  sox -t raw -r 48000 -e "$audio_encoding" -b "$audio_bits" -c 2 "$work/window.raw" -n stat 2>&1 |
    awk '/RMS +amplitude/ { if ($3 > 0) printf "%.3f\n", 20 * log($3) / log(10); else print -200 }'
}

# steady_db [FROM AWAY] : a level two half-second windows in a row agree on
# within 0.1 dB (and, given FROM, at least AWAY dB from it); fails when none
# comes in 40 windows.
steady_db() {
  local last="" now
  for _ in $(seq 40); do
    now=$(rms_db 0.5) || return 1
    if [ -n "$last" ] && near "$now" "$last" 0.1; then
      if [ $# -eq 0 ] || ! near "$now" "$1" "$2"; then
        echo "$now"
        return 0
      fi
    fi
    last=$now
  done
  return 1
}

# turn_wheel NOTCHES : that many notches over slot 1, up (away) when positive.
turn_wheel() {
  local button=4 count=$1
  if [ "$count" -lt 0 ]; then
    button=5
    count=$((-count))
  fi
  xdotool mousemove 150 150
  xdotool click --repeat "$count" --delay 40 "$button"
}

click_at 1100 411  # repeat: the tone loops for as long as the checks take
click_at 150 150
check "wheel: the looping tone plays" pixel_soon 150 150 "$RED"
level=$(steady_db)
check "wheel: a steady level before ($level dBFS)" test -n "$level"
for notches in 6 -16; do
  turn_wheel "$notches"
  half=$(awk -v n="$notches" 'BEGIN { printf "%.1f", (n < 0 ? -n : n) / 2 }')
  after=$(steady_db "$level" "$half")
  shot "wheel_$notches"
  change=$(awk -v a="${after:--999}" -v b="$level" 'BEGIN { printf "%.2f", a - b }')
  check "wheel: $notches notches heard as $change dB ($level to $after dBFS)" near "$change" "$notches" 0.5
  check "wheel: the tone plays on" pixel_is 150 150 "$RED"
  level=${after:-$level}
done
stop_board
check "wheel: ends with 0" test "$board_exit" = 0
check "wheel: the button's level is kept" grep -qx 'button.1.level = -10' "$board/zarbelle.txt"

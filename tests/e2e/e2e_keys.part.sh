# How sounds stop (no click; Shift fades them out) and the keyboard: the
# slot keys, the page keys and the stop-all chord, seen and heard.
board="$work/keys"
# Slot 1 (key 1), 6 (Q), 7 (W), 11 (A) and 21 (1 on page 2) hold sounds;
# those a check stops hold the minute-long tone, so that a stop seen is
# never the sound's own end, however slowly the board draws.
lines=("held tone.wav")
for n in $(seq 2 21); do
  case $n in
    6 | 7 | 21) lines+=("held tone.wav") ;;
    11) lines+=("beep.mp3") ;;
    *) lines+=(no_sound) ;;
  esac
done
make_board "$board" "${lines[@]}"
start_board "$board"
xdotool windowfocus --sync "$board_window" 2>/dev/null || true
STOP_X=1100 STOP_Y=657

# left_samples OFFSET : the left channel after OFFSET bytes, one a line.
left_samples() {
  tail -c +"$(($1 + 1))" "$audio_file" | od -An -v -td2 -w4 | awk '{ print $1 }'
}

# stop_shape OFFSET : "STEADY LARGEST RAMP_MS" of the left channel after
# OFFSET: the largest step between samples of the same sign while the tone
# plays steadily (its first half), the largest one anywhere, and the time
# from its last sample at 90 % of its peak to the first of the silence.
stop_shape() {
  left_samples "$1" | awk '
    { s[n++] = $1; a = $1 < 0 ? -$1 : $1; if (a > peak) peak = a; if ($1 != 0) last = n - 1 }
    END {
      for (i = 1; i <= last + 1; i++) {
        if (s[i] * s[i - 1] < 0) continue
        d = s[i] - s[i - 1]; if (d < 0) d = -d
        if (d > all) all = d
        if (i < last / 2 && d > steady) steady = d
      }
      for (i = last; i > 0; i--) { a = s[i] < 0 ? -s[i] : s[i]; if (a >= 0.9 * peak) break }
      printf "%d %d %.2f\n", steady, all, (last + 1 - i) / 48
    }'
}

# fade_seconds OFFSET : how long the left channel after OFFSET takes to fall
# from its level to silence, read off the line through the 10 ms windows'
# peaks where they cross 3/4 and 1/4 of the level; "none" when it never does.
fade_seconds() {
  left_samples "$1" | awk '
    { a = $1 < 0 ? -$1 : $1; if (a > p) p = a
      if (++k == 480) { w[n++] = p; if (p > top) top = p; p = 0; k = 0 } }
    END {
      for (i = 1; i < n; i++) {
        if (!hi && w[i] < 0.75 * top) hi = i - 1 + (w[i - 1] - 0.75 * top) / (w[i - 1] - w[i])
        if (!lo && w[i] < 0.25 * top) lo = i - 1 + (w[i - 1] - 0.25 * top) / (w[i - 1] - w[i])
      }
      if (!hi || !lo) { print "none"; exit }
      printf "%.3f\n", 2 * (lo - hi) / 100
    }'
}

# cut_level OFFSET : the peak of the left channel in the last 20 ms that
# sound before the first silent 10 ms after OFFSET; "none" when it never
# falls silent. A fade that ran to its end leaves them near 0; a stop ramps
# down within a few milliseconds from the level it met, and two windows of
# 10 ms always hold the ramp's start.
cut_level() {
  left_samples "$1" | awk '
    { a = $1 < 0 ? -$1 : $1; if (a > p) p = a
      if (++k == 480) { if (p <= 16) { found = 1; exit } before = last; last = p; p = 0; k = 0 } }
    END { if (found) printf "%.4f\n", (last > before ? last : before) / 32768; else print "none" }'
}

# ---- a stop ramps the sound down instead of cutting it ---------------------
before=$(audio_bytes)
xdotool key 1
sleep 0.6
shot key_playing
check "key 1 plays slot 1 (red)" pixel_soon 150 150 "$RED"
click_at 150 150
shot key_stopped
check "a click stops it" pixel_soon 150 150 "$GREEN"
audio_pass 0.2
read -r steady largest ramp_ms < <(stop_shape "$before")
check "the tone played (steps up to $steady)" test "$steady" -gt 50
check "no step at the stop beyond the tone's own ($largest vs $steady)" \
  test "$largest" -le $((steady + steady / 4 + 16))
check "silent ${ramp_ms} ms after the tone's last full peak" \
  awk -v t="$ramp_ms" 'BEGIN { exit !(t <= 9) }'

# ---- Shift: a fade over two seconds ------------------------------------------
xdotool key 1
sleep 0.5
from=$(audio_bytes)
xdotool mousemove 150 150
xdotool keydown shift
sleep 0.05
xdotool click 1
sleep 0.05
xdotool keyup shift
sleep 1.2
check_red_while_sounding "slot 1 red while it fades" 150 150
sleep 1.3
shot faded
check "slot 1 green once the fade is over" pixel_soon 150 150 "$GREEN"
audio_pass 0.1
seconds=$(fade_seconds "$from")
check "Shift+click fades out over 2 s (${seconds} s)" near "$seconds" 2.0 0.0167
peak=$(level_peak 0.2)
check "silent after the fade (peak $peak)" near "$peak" 0 0.0005

# A click on a fading slot stops it at once. On a busy machine the fade can
# end before the click arrives (the click then starts the sound again, as it
# should): that try is not judged, and the next one starts over. A fading
# sound never grows louder, so a peak after the click above the one just
# before it means the click started the sound anew. Nothing slow comes
# between the fade and the click (a screenshot there took the whole fade
# in every try on a loaded machine); the colour while fading is looked at
# after.
# start_and_fade : key 1 starts slot 1, Shift+1 a moment later fades it.
start_and_fade() {
  xdotool key 1
  sleep 0.4
  xdotool keydown shift
  sleep 0.05
  xdotool key 1
  sleep 0.05
  xdotool keyup shift
  sleep 0.3
}
fade_cut_judged=""
for fade_try in 1 2 3 4 5; do
  start_and_fade
  at=$(audio_bytes)
  click_at 150 150
  audio_pass 0.3
  fading=$(peak_between $((at > 9600 ? at - 9600 : 0)) "$at")
  after=$(peak_since "$at")
  if awk -v f="${fading:-0}" -v a="${after:-1}" 'BEGIN { exit !(f > 0.005 && a <= f + 0.002) }'; then
    fade_cut_judged=$fade_try
    break
  fi
  echo "not judged, try $fade_try: the fade (peak $fading before the click, $after after) had ended"
  click_at 215 100 3 # a right click on a gap stops every sound
  pixel_soon 150 150 "$GREEN" 2>/dev/null
  audio_pass 0.2
done
check "a click reached the fading slot in $fade_cut_judged of 5 tries" test -n "$fade_cut_judged"
shot fade_cut
check "a click on the fading slot shows it stopped" pixel_soon 150 150 "$GREEN"
# At once, as heard: the sound falls silent from the level the fade had
# reached when the click came, not from the fade's own quiet end.
audio_pass 0.1
cut=$(cut_level "$at")
check "a click on the fading slot stops it at once (cut from $cut, fading at $fading)" \
  awk -v c="$cut" -v f="${fading:-0}" 'BEGIN { exit !(c != "none" && c >= f / 4) }'
peak=$(level_peak 0.2)
check "and it is silent (peak $peak)" near "$peak" 0 0.0005
start_and_fade
check_red_while_sounding "Shift+1 fades slot 1: still red" 150 150
check "and green once its fade is over" pixel_soon 150 150 "$GREEN"

# ---- slot keys, page keys ----------------------------------------------------
xdotool key w
sleep 0.3
shot key_w
check "W plays slot 7, row 2 column 2" pixel_soon 315 275 "$RED"
check "slot 1 stays idle" pixel_is 150 150 "$GREEN"
peak=$(level_peak 0.3)
check "slot 7 heard (peak $peak)" awk -v p="$peak" 'BEGIN { exit !(p > 0.05) }'
xdotool key w
sleep 0.2
shot key_w_again
check "W again stops it" pixel_soon 315 275 "$GREEN"
# Held down, the key repeats; the slot starts once and stays on.
xdotool keydown w
sleep 1.0
xdotool keyup w
sleep 0.2
shot key_w_held
check "holding W starts slot 7 once, no toggling" pixel_soon 315 275 "$RED"
xdotool key w

xdotool key Next
sleep 0.2
shot page2
check "Page Down shows page 2 (slot 27 empty)" pixel_soon 315 275 "$MAGENTA"
check "Page Down shows page 2" pixel_is 150 150 "$GREEN"
check "page 2 slot 22 empty" pixel_is 350 150 "$MAGENTA"
xdotool key 1
sleep 0.3
shot page2_key1
check "key 1 on page 2 plays slot 21" pixel_soon 150 150 "$RED"

# ---- the stop-all chord --------------------------------------------------------
xdotool key BackSpace
sleep 0.2
shot backspace
check "Backspace alone stops nothing" pixel_is 150 150 "$RED"
xdotool key ctrl+BackSpace
sleep 0.2
shot chord
check "Ctrl+Backspace stops all" pixel_soon 150 150 "$GREEN"
xdotool key Prior
shot page1_again
check "Page Up back on page 1 (slot 7 loaded)" pixel_soon 315 275 "$GREEN"
xdotool key 1
shot page1_key1
check "key 1 plays slot 1 again" pixel_soon 150 150 "$RED"
sleep 0.4
xdotool key ctrl+shift+BackSpace
sleep 0.6
check_red_while_sounding "Ctrl+Shift+Backspace fades: still red" 150 150
sleep 1.8
shot chord_faded
check "and green when the fade ends" pixel_soon 150 150 "$GREEN"

# ---- another keyboard layout keeps the shape -----------------------------------
# On a French keyboard the key right of Tab is A: it is still slot 6's key,
# and Q (where A is on an English one) is slot 11's.
if setxkbmap fr 2>/dev/null; then
  sleep 0.3
  xdotool key a
  sleep 0.3
  shot azerty
  check "AZERTY: A, right of Tab, plays slot 6" pixel_soon 115 275 "$RED"
  check "AZERTY: slot 11 (the key Q is on) stays idle" pixel_is 115 448 "$GREEN"
  xdotool key a
  setxkbmap us
else
  fail "setxkbmap fr"
fi

stop_board
check "ends with 0" test "$board_exit" = 0

# The settings panel with the mouse and the keys, the show lock and what it
# guards, the switches kept over a restart, and the board scaled down on a
# screen smaller than itself.
board="$work/panel"
make_board "$board" "long tone.wav" "chime.ogg"
start_board "$board"
xdotool windowfocus --sync "$board_window" 2>/dev/null || true
TEAL='#007F7F'
LOUDNESS_X=512 LOUDNESS_Y=170 # inside the switch of the first row
LOCK_X=512 LOCK_Y=214         # the lock's switch, the row under it
MARK_X=1050 MARK_Y=590        # the lock's mark, above 全て停止
NOTICE_X=640 NOTICE_Y=325     # the notice asking for a second press

click_at 150 150
check "panel: a sound plays before it opens" pixel_soon 150 150 "$RED"
click_at 1100 309
shot panel_open
check "panel: its control opens it (title bar)" pixel_soon 300 80 "$TEAL"
check "panel: the match-loudness switch is off" pixel_is $LOUDNESS_X $LOUDNESS_Y "$GREEN"
click_at 560 181
check "panel: a click turns it on" pixel_soon $LOUDNESS_X $LOUDNESS_Y "$RED"
xdotool key Tab
sleep 0.2
xdotool key space
check "panel: Tab, then Space turns the lock on" pixel_soon $LOCK_X $LOCK_Y "$RED"
check "panel: the sound played on under the panel" kill -0 "$board_pid"
xdotool key F2
shot panel_closed
check "panel: F2 closes it" pixel_soon 300 80 "$GREEN"
check "lock: its mark shows" pixel_is $MARK_X $MARK_Y "$RED"

# A right click with the lock on stops nothing and opens no dialog (slot 1
# loops, so that it plays however long the checks take).
click_at 1100 411
check "lock: repeat armed" pixel_soon 1045 440 "$RED"
# The tone started before the panel opened has played out (a click now
# would otherwise stop it, on a machine quick through the steps above).
check "lock: slot 1's first start has ended" pixel_soon 150 150 "$GREEN"
click_at 150 150
check "lock: slot 1 loops" pixel_soon 150 150 "$RED"
click_at 350 150 3
sleep 0.5
check "lock: a right click opens no dialog" dialog_gone
shot lock_right_click
check "lock: and stops nothing" pixel_is 150 150 "$RED"

# Escape with the lock on: asks for a second press, then ends. Once the
# board has shown that it asks, Escape is pressed again until it ends: a
# machine so busy that more than two seconds passed between two presses
# has it ask again, and the next press, a moment later, is the second.
xdotool key Escape
check "lock: the first Escape asks for a second" pixel_soon $NOTICE_X $NOTICE_Y "$RED"
shot lock_escape
check "lock: and the board runs on" kill -0 "$board_pid"
for _ in $(seq 20); do
  kill -0 "$board_pid" 2>/dev/null || break
  xdotool key Escape
  for _ in $(seq 6); do kill -0 "$board_pid" 2>/dev/null || break; sleep 0.05; done
done
wait_exit
check "lock: the second Escape ends the board with 0" test "$board_exit" = 0
check "the switches are kept in zarbelle.txt" \
  grep -qx 'loudness.match = on' "$board/zarbelle.txt"
check "the lock too" grep -qx 'lock = on' "$board/zarbelle.txt"

# Started again: both switches as they were; the close needs two asks.
start_board "$board"
xdotool windowfocus --sync "$board_window" 2>/dev/null || true
check "restart: the lock's mark shows at once" pixel_is $MARK_X $MARK_Y "$RED"
xdotool key F2
check "restart: F2 opens the panel" pixel_soon 300 80 "$TEAL"
check "restart: match loudness still on" pixel_is $LOUDNESS_X $LOUDNESS_Y "$RED"
check "restart: the lock still on" pixel_is $LOCK_X $LOCK_Y "$RED"
xdotool key Escape
check "restart: Escape closes the panel" pixel_soon 300 80 "$GREEN"
check "restart: and does not end the board" kill -0 "$board_pid"
"$close_window" "$board_window"
check "lock: the first close asks for a second" pixel_soon $NOTICE_X $NOTICE_Y "$RED"
shot lock_close
check "lock: the window stays" kill -0 "$board_pid"
for _ in $(seq 20); do
  kill -0 "$board_pid" 2>/dev/null || break
  "$close_window" "$board_window" 2>/dev/null
  for _ in $(seq 6); do kill -0 "$board_pid" 2>/dev/null || break; sleep 0.05; done
done
wait_exit
check "lock: the second close ends the board with 0" test "$board_exit" = 0

# Unlocked again with Ctrl+L: one Escape ends it, as always.
start_board "$board"
xdotool windowfocus --sync "$board_window" 2>/dev/null || true
xdotool key ctrl+l
check "Ctrl+L takes the lock off (its mark goes)" pixel_soon $MARK_X $MARK_Y "$WHITE"
stop_board
check "unlocked: one Escape ends the board" test "$board_exit" = 0
check "unlocked: kept so" grep -qx 'lock = off' "$board/zarbelle.txt"

# ---- a 1024x768 screen: the board scaled whole into a window that fits ---
main_display=$DISPLAY main_xvfb=$xvfb_pid
mkdir -p "$work/small"
start_display "$work/small" 1024x768
main_wm=${wm_pid:-}
start_window_manager "$work/small"
board="$work/scaled"
# Slot 3 only shows where a click lands: its sound plays on past any wait
# for its red (the 3 s chime had ended unseen once on a loaded machine).
make_board "$board" "long tone.wav" "no_sound" "held tone.wav"
audio_file="$work/scaled.raw"
(cd "$board" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio_file" \
  GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 HOME="$work/home" \
  XDG_RUNTIME_DIR="$work/runtime" exec "$zarbelle") &
board_pid=$!
board_window=""
for _ in $(seq 1200); do
  board_window=$(xdotool search --name '^Zarbelle Ver1.0$' 2>/dev/null | head -n1 || true)
  [ -n "$board_window" ] && break
  sleep 0.05
done
read -r board_x board_y window_width window_height <<<"$(settled_place "$board_window")"
check "scaled: the window fits the screen (${window_width}x$window_height at $board_x,$board_y)" \
  test "$board_x" -ge 0 -a "$board_y" -ge 0 -a $((board_x + window_width)) -le 1024 \
  -a $((board_y + window_height)) -le 768
check "scaled: it keeps the board's shape" \
  test $((window_width * 720 / 1280 - window_height)) -ge -1 -a \
  $((window_width * 720 / 1280 - window_height)) -le 1
# scaled_point X Y : the screen pixel where the board's pixel (X, Y) shows.
scaled_point() {
  echo $((board_x + ($1 * window_width + 640) / 1280)) $((board_y + ($2 * window_height + 360) / 720))
}
read -r slot1_x slot1_y <<<"$(scaled_point 115 101)"
read -r slot2_x slot2_y <<<"$(scaled_point 315 101)"
read -r strip_x strip_y <<<"$(scaled_point 1240 700)"
check "scaled: slot 1 drawn (green)" pixel_soon "$slot1_x" "$slot1_y" "$GREEN"
check "scaled: slot 2 empty (magenta)" pixel_is "$slot2_x" "$slot2_y" "$MAGENTA"
check "scaled: the level strip is on the screen" pixel_is "$strip_x" "$strip_y" '#CDF3CD'
click_at "$slot1_x" "$slot1_y"
shot scaled_playing
check "scaled: a click on the scaled slot 1 starts it" pixel_soon "$slot1_x" "$slot1_y" "$RED"
peak=$(level_peak 0.3)
check "scaled: and it is heard (peak $peak)" awk -v p="$peak" 'BEGIN { exit !(p > 0.05) }'
read -r slot3_x slot3_y <<<"$(scaled_point 515 101)"
click_at "$slot3_x" "$slot3_y"
check "scaled: slot 3 answers where it is drawn" pixel_soon "$slot3_x" "$slot3_y" "$RED"

# F11: full screen, the board scaled to fill it (black above and below),
# the mouse still on what it points at; F11 again: back in the window.
window=( "$board_x" "$board_y" "$window_width" "$window_height" )
xdotool windowfocus --sync "$board_window" 2>/dev/null || true
xdotool key F11
for _ in $(seq 300); do
  [ "$(window_place "$board_window" | cut -d' ' -f3-)" = "1024 768" ] && break
  sleep 0.1
done
check "F11: full screen" test "$(window_place "$board_window")" = "0 0 1024 768"
board_x=0 board_y=96 window_width=1024 window_height=576
read -r repeat_x repeat_y <<<"$(scaled_point 1100 411)"
read -r slot1_x slot1_y <<<"$(scaled_point 115 101)"
check "F11: the board fills the width" pixel_soon "$slot1_x" "$slot1_y" "$GREEN"
shot full_screen
check "F11: black above it" pixel_is 500 40 '#000000'
read -r armed_x armed_y <<<"$(scaled_point 1045 440)"
click_at "$repeat_x" "$repeat_y"
check "F11: repeat armed through the scaled view" pixel_soon "$armed_x" "$armed_y" "$RED"
click_at "$slot1_x" "$slot1_y"
check "F11: slot 1 loops" pixel_soon "$slot1_x" "$slot1_y" "$RED"
xdotool key F11
for _ in $(seq 300); do
  [ "$(window_place "$board_window" | cut -d' ' -f3-)" = "${window[2]} ${window[3]}" ] && break
  sleep 0.1
done
read -r board_x board_y window_width window_height <<<"$(window_place "$board_window")"
check "F11 again: back in the window (${window_width}x$window_height)" \
  test "$window_width $window_height" = "${window[2]} ${window[3]}"
read -r slot1_x slot1_y <<<"$(scaled_point 115 101)"
check "F11 again: slot 1 still loops" pixel_soon "$slot1_x" "$slot1_y" "$RED"
click_at "$slot1_x" "$slot1_y"
check "F11 again: a click stops it" pixel_soon "$slot1_x" "$slot1_y" "$GREEN"
stop_board
check "scaled: ends with 0" test "$board_exit" = 0
stop_window_manager
stop_display
DISPLAY=$main_display xvfb_pid=$main_xvfb wm_pid=$main_wm
export DISPLAY
board_x=0 board_y=0

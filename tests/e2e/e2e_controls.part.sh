# The buttons and the level strips, seen and heard.
board="$work/controls"
lines=("long tone.wav" "beep.mp3")
for _ in $(seq 3 100); do lines+=(no_sound); done
lines+=("chime.ogg")
make_board "$board" "${lines[@]}"
start_board "$board"

NEXT_X=1100 NEXT_Y=138 PREV_Y=238 REPEAT_Y=411 MODE_Y=534 STOP_Y=657
DIM_MAIN='#CDF3CD' DIM_PAGE6='#CDCDF3'

click_at $NEXT_X $PREV_Y
shot page6
check "page 6 slot 102 empty" pixel_soon 350 150 "$MAGENTA"
check "previous from page 1 wraps to page 6 (slot 101 loaded)" pixel_is 150 150 "$GREEN"
check "page 6 strip in its own colour, dimmed" pixel_soon 1240 700 "$DIM_PAGE6"
click_at $NEXT_X $NEXT_Y
shot page1
check "next from page 6 wraps to page 1" pixel_soon 350 150 "$GREEN"
check "main strip dimmed" pixel_soon 1240 700 "$DIM_MAIN"

click_at $NEXT_X $REPEAT_Y
shot armed
check "repeat armed shows red" pixel_soon 1045 440 "$RED"
click_at 150 150
shot looping
check "repeat is used up by the start" pixel_soon 1045 440 "$GREEN"
sleep 4.3
shot still_looping
check "the 4 s sound still plays after 4.3 s: it loops" pixel_is 150 150 "$RED"
peak=$(level_peak 0.3)
check "heard at the 50 % level (peak $peak)" near "$peak" 0.0879 0.01

# Drag the strip from anywhere right of x = 1180.
xdotool mousemove 1250 360
sleep 0.1
xdotool mousedown 1
sleep 0.1
xdotool mousemove 1200 185
sleep 0.3
shot dragging
check "dragged strip drawn opaque" pixel_soon 1240 300 '#00C000'
check "above the new level stays white" pixel_is 1240 180 "$WHITE"
xdotool mouseup 1
audio_pass 0.1
peak=$(level_peak 0.3)
check "the loop is heard at 75 % at once (peak $peak)" near "$peak" 0.2435 0.015

click_at $NEXT_X $STOP_Y
shot stop_all
check "stop all shows the loop stopped" pixel_soon 150 150 "$GREEN"
audio_pass 0.1
peak=$(level_peak 0.3)
check "stop all silences the loop (peak $peak)" near "$peak" 0 0.0005

# Page 6 has its own level for slots 101-120 only.
click_at $NEXT_X $PREV_Y
click_at $NEXT_X $REPEAT_Y
click_at 150 150
shot page6_playing
check "slot 101 starts" pixel_soon 150 150 "$RED"
peak=$(level_peak 0.3)
check "slot 101 plays at the page 6 level, still 50 % (peak $peak)" near "$peak" 0.0879 0.01
xdotool mousemove 1250 700
sleep 0.1
xdotool mousedown 1
xdotool mousemove 1250 715
sleep 0.3
xdotool mouseup 1
shot page6_level0
check "the page 6 strip shows level 0" pixel_soon 1240 700 "$WHITE"
audio_pass 0.1
peak=$(level_peak 0.3)
check "page 6 level 0 silences slot 101 (peak $peak)" near "$peak" 0 0.0005
click_at $NEXT_X $NEXT_Y
click_at $NEXT_X $REPEAT_Y
click_at 150 150
shot page1_playing
check "back on page 1" pixel_soon 1240 700 "$DIM_MAIN"
check "slot 1 starts" pixel_soon 150 150 "$RED"
peak=$(level_peak 0.3)
check "slot 1 keeps the 75 % main level (peak $peak)" near "$peak" 0.2435 0.015
click_at $NEXT_X $STOP_Y
shot stop_all_again
check "stop all shows slot 1 stopped" pixel_soon 150 150 "$GREEN"
audio_pass 0.1
peak=$(level_peak 0.3)
check "stop all silences slot 1 (peak $peak)" near "$peak" 0 0.0005
click_at $NEXT_X $PREV_Y
shot page6_stopped
check "page 6 again" pixel_soon 350 150 "$MAGENTA"
check "and the silent loop on page 6 is stopped too" pixel_is 150 150 "$GREEN"
click_at $NEXT_X $NEXT_Y

click_at $NEXT_X $MODE_Y
shot release_mode
check "play mode release shows green" pixel_soon 1045 560 "$GREEN"
xdotool mousemove 350 150
sleep 0.1
xdotool mousedown 1
sleep 0.3
shot held
check "release mode: nothing starts on the press" pixel_is 350 150 "$GREEN"
xdotool mouseup 1
sleep 0.3
shot released
check "release mode: the release starts it" pixel_soon 350 150 "$RED"

stop_board
check "ends with 0" test "$board_exit" = 0
check "levels and mode saved" test "$(cat "$board/config.txt")" = $'75.071632\n0.000000\n0'

# ---- the board comes back as it was ---------------------------------------
list_before=$(cat "$board/se_list.txt")
start_board "$board"
xdotool mousemove 700 10
shot restarted
check "slot 2 is back" pixel_is 350 150 "$GREEN"
check "play mode release is back" pixel_is 1045 560 "$GREEN"
check "the main level is back (fill top at 185)" pixel_is 1240 187 "$DIM_MAIN"
check "white above it" pixel_is 1240 182 "$WHITE"
cp "$last_shot" "$work/board_restarted.png"
stop_board
check "unchanged board saves the same slot list" test "$(cat "$board/se_list.txt")" = "$list_before"

# A board folder copied elsewhere opens with the same slots.
cp -r "$board" "$work/copied"
start_board "$work/copied"
xdotool mousemove 700 10
shot copied
check "copied board: slot 1 loaded" pixel_is 150 150 "$GREEN"
check "copied board: slot 2 loaded" pixel_is 350 150 "$GREEN"
check "copied board: slot 3 empty" pixel_is 550 150 "$MAGENTA"
stop_board
check "copied board ends with 0" test "$board_exit" = 0

# Right-click assignment through the real file dialog, then playing it.
board="$work/assign"
make_board "$board" "no_sound" "no_sound" "long tone.wav"
start_board "$board"

click_at 350 150 3
check "right click on a slot opens the dialog" wait_dialog
choose_file "$board/se/held tone.wav"
check "the dialog is gone once confirmed" dialog_gone
sleep 0.3
xdotool mousemove 700 10
shot assigned
check "the chosen sound fills slot 2 (green)" pixel_soon 350 150 "$GREEN"
name_pixels=$(convert "$last_shot" -crop 120x18+230+48 -depth 8 txt:- | grep -c '#007F7F')
check "its name is drawn under the number ($name_pixels text pixels)" test "$name_pixels" -gt 20
click_at 350 150
shot assigned_playing
check "the new sound starts" pixel_soon 350 150 "$RED"
peak=$(level_peak 0.3)
check "the new sound plays (peak $peak)" near "$peak" 0.0879 0.01

click_at 215 100 3
sleep 0.5
check "a right click on a gap opens nothing" dialog_gone
shot gap
check "and stops every sound" pixel_soon 350 150 "$GREEN"

click_at 350 150 3
check "the dialog opens again" wait_dialog
xdotool key Escape
check "cancelling closes it" dialog_gone
shot cancelled
check "cancel keeps the slot's sound" pixel_soon 350 150 "$GREEN"

click_at 150 150 3
check "dialog for slot 1" wait_dialog
choose_file "$board/se/noise.wav"
check "closed" dialog_gone
shot refused
check "a file that cannot be loaded leaves the slot empty" pixel_soon 150 150 "$MAGENTA"

stop_board
check "ends with 0 after dialogs" test "$board_exit" = 0
check "the assigned name is saved" test "$(sed -n 2p "$board/se_list.txt")" = "held tone.wav"

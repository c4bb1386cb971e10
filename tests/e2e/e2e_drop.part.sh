# Files dropped from a file manager (a real XDND drop), sounds chosen from
# outside the board folder, and the board they make after a restart; a slot
# list written on Japanese Windows.
board="$work/drop"
music="$work/home/Music"
mkdir -p "$music"
sox -R -D -n -r 44100 -c 2 "$music/hit.wav" synth 3 sine 550 gain -6
cp "$sounds/chime.ogg" "$music/bell.ogg"
cp "$sounds/beep.mp3" "$music/horn.mp3"
cp "$sounds/noise.wav" "$music/broken.wav"
# Slot 1 plays through the drops: the minute-long tone, so it still plays
# however slowly the board takes them.
make_board "$board" "held tone.wav"
# The sound folder already holds another sound called hit.wav.
cp "$sounds/short.wav" "$board/se/hit.wav"
start_board "$board"

click_at 150 150
check "drop onto slot 2 taken" "$drop_files" "$board_window" 350 150 "$music/hit.wav"
sleep 0.3
shot dropped
check "the dropped file fills slot 2" pixel_soon 350 150 "$GREEN"
check "slot 1 plays on through the drop" pixel_is 150 150 "$RED"
check "three files onto slot 19" "$drop_files" "$board_window" 750 640 \
  "$music/bell.ogg" "$music/broken.wav" "$music/horn.mp3"
"$drop_files" "$board_window" 215 100 "$music/horn.mp3"  # the gap between slots
sleep 0.3
shot dropped_many
check "the first fills slot 19" pixel_soon 750 640 "$GREEN"
check "a file that does not load leaves slot 20 as it was" pixel_is 950 640 "$MAGENTA"
check "a drop on a gap changes nothing" pixel_is 150 320 "$MAGENTA"
# With the show lock on, a drop on a button places nothing, then or later
# (the slot list below still has no_sound there).
xdotool windowfocus --sync "$board_window" 2>/dev/null || true
xdotool key ctrl+l
check "the show lock is on" pixel_soon 1050 590 "$RED"
"$drop_files" "$board_window" 950 640 "$music/hit.wav"
sleep 0.3
shot dropped_locked
check "a drop with the lock on leaves slot 20 as it was" pixel_is 950 640 "$MAGENTA"
xdotool key ctrl+l
check "the show lock is off" pixel_soon 1050 590 "$WHITE"
click_at 1100 140  # next page
shot page2
check "nothing went past the page's last slot" pixel_soon 150 150 "$MAGENTA"
click_at 1100 240  # back
click_at 550 150 3
check "dialog for slot 3" wait_dialog
choose_file "$music/horn.mp3"
check "closed" dialog_gone
sleep 0.3
shot chosen_outside
check "a file chosen outside the board folder fills slot 3" pixel_soon 550 150 "$GREEN"
stop_board
check "ends with 0" test "$board_exit" = 0
check "the dropped file was copied in under a free name" cmp -s "$music/hit.wav" "$board/se/hit (2).wav"
check "the sound folder's own hit.wav is untouched" cmp -s "$sounds/short.wav" "$board/se/hit.wav"
check "the chosen file was copied in" cmp -s "$music/horn.mp3" "$board/se/horn.mp3"
check "the broken file was not copied" test ! -e "$board/se/broken.wav"
check "the list names the copies" test "$(sed -n '2p;3p;19p;20p' "$board/se_list.txt" | tr '\n' '|')" = \
  "hit (2).wav|horn.mp3|bell.ogg|no_sound|"

# Without the folder they came from, the board comes back whole.
mv "$music" "$music.gone"
start_board "$board"
shot restarted_copies
check "after a restart slot 2 is back" pixel_is 350 150 "$GREEN"
check "slot 3 is back" pixel_is 550 150 "$GREEN"
check "slot 19 is back" pixel_is 750 640 "$GREEN"
click_at 350 150
shot restarted_playing
check "it starts" pixel_soon 350 150 "$RED"
peak=$(level_peak 0.3)
check "and plays (peak $peak)" awk -v p="$peak" 'BEGIN { exit !(p > 0.05) }'
stop_board
mv "$music.gone" "$music"

# ---- a board folder from Japanese Windows: the list in CP932 ------------------
board="$work/cp932"
mkdir -p "$board/se/効果音"
cp "$sounds/short.wav" "$board/se/ジングル.wav"
cp "$sounds/chime.ogg" "$board/se/効果音/ドラ.ogg"
raw_name=$(printf 'ベル.mp3' | iconv -f UTF-8 -t CP932)
cp "$sounds/beep.mp3" "$board/se/$raw_name"  # a file named in CP932 bytes itself
printf 'ジングル.wav\r\n効果音/ドラ.ogg\r\nベル.mp3\r\nno_sound\r\n' | iconv -f UTF-8 -t CP932 \
  >"$board/se_list.txt"
cp "$board/se_list.txt" "$work/cp932_list"
start_board "$board"
xdotool mousemove 150 150
shot cp932
check "a CP932 name loads the UTF-8 file" pixel_is 150 150 "$GREEN"
check "a CP932 name in a folder loads" pixel_is 350 150 "$GREEN"
check "a name only its own bytes match loads" pixel_is 550 150 "$GREEN"
title_pixels=$(convert "$last_shot" -crop 300x20+490+0 -depth 8 txt:- | grep -c '#007F7F')
check "the hovered name is shown in Japanese ($title_pixels text pixels)" test "$title_pixels" -gt 40
stop_board
tr -d '\r' <"$work/cp932_list" >"$work/cp932_expected"
head -n 4 "$board/se_list.txt" >"$work/cp932_written"
check "the list's names are written back byte for byte" cmp -s "$work/cp932_expected" "$work/cp932_written"

# The board folder named on the command line, started from a folder that
# holds another program's config.txt; a folder it cannot use.
board="$work/named board"
make_board "$board" "chime.ogg"
launcher="$work/launcher"
mkdir -p "$launcher"
printf 'volume=11\n' >"$launcher/config.txt"

# start_named ARGUMENT... : the program run from the launcher's folder.
start_named() {
  await_no_window
  audio_file="$work/named.raw"
  (cd "$launcher" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio_file" \
    GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 HOME="$work/home" \
    XDG_RUNTIME_DIR="$work/runtime" exec "$zarbelle" "$@") &
  board_pid=$!
}

start_named "$board"
await_board 200
shot named
check "named folder: its slot 1 loaded from its se/" pixel_is 150 150 "$GREEN"
click_at 1100 534
stop_board
check "named folder: ends with 0" test "$board_exit" = 0
check "named folder: its settings written there (release)" \
  test "$(cat "$board/config.txt")" = $'50.000000\n50.000000\n0'
check "named folder: its list kept" test "$(head -n1 "$board/se_list.txt")" = chime.ogg
check "the launcher's config.txt untouched" test "$(cat "$launcher/config.txt")" = volume=11
check "nothing written in the launcher's folder" test "$(ls -A "$launcher")" = config.txt

# The next start with the same folder finds the play mode it left.
start_named "$board"
await_board 200
shot named_again
check "named folder again: play mode release kept (green)" pixel_is 1045 560 "$GREEN"
stop_board

for bad in "$work/no such board" "$launcher/config.txt"; do
  message=$(cd "$launcher" && XDG_RUNTIME_DIR="$work/runtime" timeout 10 "$zarbelle" "$bad" 2>&1)
  code=$?
  check "unusable folder $(basename "$bad"): exit 2 ($message)" test "$code" -eq 2
  check "unusable folder $(basename "$bad"): no window" \
    test -z "$(xdotool search --name '^Zarbelle Ver1.0$' 2>/dev/null)"
done
check "the launcher's folder still as it was" test "$(ls -A "$launcher")" = config.txt

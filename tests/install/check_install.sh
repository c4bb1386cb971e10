#!/usr/bin/env bash
# `cmake --install` into a scratch DESTDIR, then the installed board used as
# the desktop would: the entry validated, its icon and man page looked at,
# and its Exec line run from a folder that holds another program's
# config.txt, twice, to see the user's board folder made and kept.
#   check_install.sh BUILD_DIR FIXTURE_DIR
set -uo pipefail
build=$1
fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/zarbelle-install-XXXXXX)
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
trap 'stop_display; [ "${board_pid:-}" ] && kill "$board_pid" 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=../support/e2e_lib.sh
source "$here/../support/e2e_lib.sh"

GREEN='#00FF00' MAGENTA='#FF00FF'

# ---- what is installed ------------------------------------------------------
dest="$work/dest"
if ! DESTDIR="$dest" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "cmake --install"
  exit 1
fi
bin="$dest/usr/bin/zarbelle"
entry="$dest/usr/share/applications/zarbelle.desktop"
man_page="$dest/usr/share/man/man1/zarbelle.1.gz"
icons="$dest/usr/share/icons/hicolor"
check "program installed" test -x "$bin"
check "desktop entry valid" desktop-file-validate "$entry"
check "entry names the icon" grep -qx 'Icon=zarbelle' "$entry"
check "no build-tree path for finding libraries" \
  bash -c "! readelf -d '$bin' | grep -qE 'RPATH|RUNPATH'"

# The icon: the window icon's own pixels at 32x32, each larger size the
# same pixels made squares.
icon32="$icons/32x32/apps/zarbelle.png"
check "32x32 icon" test "$(identify -format '%wx%h' "$icon32" 2>/dev/null)" = 32x32
alpha_at() { convert "$icon32" -crop "1x1+$1+$2" -format '%[fx:int(255*a)]' info:; }
last_shot=$icon32
check "corner transparent" test "$(alpha_at 0 0)" = 0
check "green pad" pixel_is 8 8 '#00E000'
check "red pad" pixel_is 20 8 '#E00000'
check "note" pixel_is 23 8 '#FFFFFF'
check "magenta pad" pixel_is 8 20 '#E000E0'
check "plate" pixel_is 2 2 '#202830'
for size in 64 128 256; do
  icon="$icons/${size}x${size}/apps/zarbelle.png"
  check "${size}x${size} icon" test "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}"
  differing=$(convert "$icon32" -scale "${size}x${size}" "$work/scaled.png" &&
    compare -metric AE "$work/scaled.png" "$icon" null: 2>&1)
  check "${size}x${size} icon is the 32x32 pixels scaled ($differing differ)" test "$differing" = 0
done

# The man page renders without a warning and says what the options do.
check "man page renders" bash -c "LC_ALL=C.UTF-8 MANWIDTH=80 man -l '$man_page' >'$work/man.txt' 2>'$work/man.err'"
check "man page warns of nothing" test ! -s "$work/man.err"
check "man page names the program" grep -q 'zarbelle - a one-window sound board' "$work/man.txt"
check "man page tells of --user-board" grep -q -- '--user-board' "$work/man.txt"
check "groff finds nothing to warn of" \
  test -z "$(zcat "$man_page" | groff -man -Tutf8 -ww -z 2>&1)"

# The installed program refuses a folder it cannot use.
message=$("$bin" "$work/nowhere" 2>&1 >/dev/null)
code=$?
check "missing folder: exit 2" test "$code" -eq 2
check "missing folder: says so ($message)" test "$message" = "zarbelle: $work/nowhere: no such folder"

# ---- the entry's Exec line, as the desktop runs it ------------------------
exec_line=$(sed -n 's/^Exec=//p' "$entry")
read -ra command <<<"$exec_line"
check "Exec line has no field codes ($exec_line)" bash -c "! grep -q '%' <<<'$exec_line'"

# The launcher's folder holds another program's settings.
launcher="$work/launcher"
mkdir -p "$launcher" "$work/home"
printf 'window=maximised\ntheme=dark\n' >"$launcher/config.txt"
cp "$launcher/config.txt" "$work/other_config.txt"

# run_entry [VAR=VALUE...] : the Exec line from the launcher's folder with
# HOME in the scratch folder, XDG_DATA_HOME unset unless given, and the
# installed bin folder first in PATH.
run_entry() {
  audio_file="$work/entry.raw"
  (cd "$launcher" && exec env -u XDG_DATA_HOME HOME="$work/home" PATH="$dest/usr/bin:$PATH" \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio_file" GSETTINGS_BACKEND=memory \
    NO_AT_BRIDGE=1 XDG_RUNTIME_DIR="$work/runtime" "$@" "${command[@]}") &
  board_pid=$!
  await_board 200
}

launcher_untouched() {
  cmp -s "$launcher/config.txt" "$work/other_config.txt" &&
    test "$(ls -A "$launcher")" = config.txt
}

start_display "$work"

board="$work/home/.local/share/zarbelle/board"
run_entry
check "user's board folder made with se/" test -d "$board/se"
shot entry_first
check "a new board: slot 1 empty (magenta)" pixel_is 150 150 "$MAGENTA"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
check "the window's class is the entry's StartupWMClass ($wm_class)" \
  bash -c "xprop -id '$board_window' WM_CLASS | grep -q '\"$wm_class\"'"
stop_board
check "ends with 0" test "$board_exit" = 0
check "settings written in the user's board" \
  test "$(cat "$board/config.txt" 2>/dev/null)" = $'50.000000\n50.000000\n1'
check "slot list written there" test "$(wc -l <"$board/se_list.txt" 2>/dev/null)" -eq 120
check "the launcher's config.txt untouched, nothing added there" launcher_untouched

# A sound in the board and a changed setting: the next start from the
# desktop finds both and keeps them.
cp "$fixtures/tone_pcm16.wav" "$board/se/short.wav"
sed -i '1s/.*/short.wav/' "$board/se_list.txt"
printf '20.500000\n80.000000\n0\n' >"$board/config.txt"
run_entry
shot entry_second
check "restart: slot 1 holds the sound (green)" pixel_is 150 150 "$GREEN"
check "restart: play mode release (green)" pixel_is 1045 560 "$GREEN"
stop_board
check "restart ends with 0" test "$board_exit" = 0
check "settings kept" test "$(cat "$board/config.txt")" = $'20.500000\n80.000000\n0'
check "sound kept on slot 1" test "$(head -n1 "$board/se_list.txt")" = short.wav
check "the launcher's config.txt still untouched" launcher_untouched

# With XDG_DATA_HOME set, the board lives there.
run_entry XDG_DATA_HOME="$work/data"
check "board folder made in XDG_DATA_HOME" test -d "$work/data/zarbelle/board/se"
stop_board
check "XDG_DATA_HOME board ends with 0" test "$board_exit" = 0
check "XDG_DATA_HOME board keeps its files" test -s "$work/data/zarbelle/board/se_list.txt"
check "the launcher's config.txt untouched at the end" launcher_untouched

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]

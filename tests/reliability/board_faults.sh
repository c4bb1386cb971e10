#!/usr/bin/env bash
# Faults a show's machine meets while the board runs, each injected against
# the real program (under Xvfb, SDL's disk audio driver unless said): a
# long copy and a long comparison of a chosen file, a FIFO in the sound
# folder with a dropped file's name, a listed file missing until the user
# copies it back, a file deep in a long path, another user holding the
# place of the one-copy lock, and a sound server that hangs.
#   board_faults.sh ZARBELLE FIXTURE_DIR HELD_READS_SO DROP_FILES
set -uo pipefail
zarbelle=$(readlink -f "$1")
fixtures=$(readlink -f "$2")
held_reads=$(readlink -f "$3")
drop_files=$(readlink -f "$4")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/zarbelle-faults-XXXXXX)
mkdir -p "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
pulse_pid=""
users=()
cleanup() {
  [ -n "$pulse_pid" ] && kill -CONT "$pulse_pid" 2>/dev/null && kill "$pulse_pid" 2>/dev/null
  [ "${board_pid:-}" ] && kill "$board_pid" 2>/dev/null
  stop_display
  local user
  for user in "${users[@]}"; do
    rm -rf "/tmp/zarbelle-$(id -u "$user" 2>/dev/null)"
    userdel "$user" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=../support/e2e_lib.sh
source "$here/../support/e2e_lib.sh"

GREEN='#00FF00' RED='#FF0000' MAGENTA='#FF00FF' BAND='#303030'

# The ASan runtime may not come first once a library is preloaded.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0"

# launch FOLDER [VAR=VALUE...] : the program in FOLDER, as start_board does,
# with that environment; waits for its first frame.
launch() {
  local folder=$1
  shift
  board_folder=$folder
  (cd "$folder" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
    "$@" "$zarbelle" 2>"$folder.stderr") &
  board_pid=$!
  await_board 300
}

# until_true TRIES COMMAND... : COMMAND until it succeeds, 0.1 s apart.
until_true() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# slot_is X Y COLOUR : a fresh screenshot shows COLOUR at (X, Y).
slot_is() {
  shot now
  pixel_is "$@" 2>/dev/null
}

line_of() { sed -n "$2p" "$1/se_list.txt"; }

# want SECTION : true unless BOARD_FAULTS_ONLY names other sections only.
want() { [ -z "${BOARD_FAULTS_ONLY:-}" ] || [[ " $BOARD_FAULTS_ONLY " == *" $1 "* ]]; }

start_display "$work"

if want copy; then
started=$SECONDS
# ---- a long copy and a long comparison -----------------------------------
# Reads of the chosen files are held until the test lets them go: the copy
# (or the comparison) runs for as long as the test looks.
b="$work/copy"
mkdir -p "$b/se" "$work/held"
cp "$fixtures/song_pcm16.wav" "$b/se/tone.wav"
cp "$fixtures/song_pcm16.wav" "$work/held/song.wav"
cp "$fixtures/tone_vorbis.ogg" "$work/held/chime.ogg"
cp "$fixtures/tone_vorbis.ogg" "$b/se/chime.ogg"  # the same file is there already
printf 'tone.wav\nno_sound\nno_sound\n' >"$b/se_list.txt"
release="$work/release"
launch "$b" LD_PRELOAD="$held_reads" HELD_READS_MARK=/held/ HELD_READS_RELEASE="$release"
check "copy: drop onto slot 2" "$drop_files" "$board_window" 350 150 "$work/held/song.wav"
check "copy: the copy runs (its read is held)" until_true 200 test -e "$release.waiting"
check "copy: slot 2 takes the sound at once" until_true 50 slot_is 350 120 "$GREEN"
check "copy: slot 2 shows it is being prepared" until_true 50 slot_is 390 168 "$BAND"
cp "$last_shot" "$work/preparing.png"
click_at 150 150
check "copy: slot 1 starts meanwhile" until_true 50 slot_is 150 150 "$RED"
click_at 350 120
check "copy: a click on the slot being prepared plays it" until_true 50 slot_is 350 120 "$RED"
check "copy: still being prepared" pixel_is 390 168 "$BAND"
click_at 1100 657
check "copy: stop-all stops both meanwhile" until_true 50 slot_is 150 150 "$GREEN"
check "copy: ... slot 2 too" pixel_is 350 120 "$GREEN"
check "copy: nothing of the copy under its name yet" test ! -e "$b/se/song.wav"
# The same file dropped again while its twin is in the folder: the
# comparison is held too.
rm -f "$release.waiting"
check "compare: drop onto slot 3" "$drop_files" "$board_window" 550 150 "$work/held/chime.ogg"
check "compare: the comparison runs (held)" until_true 200 test -e "$release.waiting"
check "compare: slot 3 shows it is being prepared" until_true 50 slot_is 590 168 "$BAND"
click_at 150 150
check "compare: slot 1 starts meanwhile" until_true 50 slot_is 150 150 "$RED"
touch "$release"
check "copy: once let go, slot 2 is no longer being prepared" \
  until_true 200 slot_is 390 168 "$GREEN"
check "compare: ... nor slot 3" until_true 100 slot_is 590 168 "$GREEN"
stop_board
check "copy: Escape ends with 0" test "$board_exit" = 0
check "copy: the copy is whole" cmp -s "$work/held/song.wav" "$b/se/song.wav"
check "copy: the list names the copy and the file found the same" \
  test "$(line_of "$b" 2)|$(line_of "$b" 3)" = "song.wav|chime.ogg"
check "compare: no second copy of the same file" test ! -e "$b/se/chime (2).ogg"
check "copy: nothing left beside the copies" test -z "$(ls "$b/se" | grep part)"

# Escape while a copy runs: the board ends at once and the list keeps what
# the slot had before; no copy appears under the file's name.
b="$work/copy_exit"
mkdir -p "$b/se"
cp "$fixtures/song_pcm16.wav" "$b/se/tone.wav"
printf 'tone.wav\ntone.wav\n' >"$b/se_list.txt"
release="$work/release_exit"
rm -f "$release" "$release.waiting"
launch "$b" LD_PRELOAD="$held_reads" HELD_READS_MARK=/held/ HELD_READS_RELEASE="$release"
check "copy at exit: drop onto slot 2" "$drop_files" "$board_window" 350 150 "$work/held/song.wav"
check "copy at exit: the copy runs" until_true 200 test -e "$release.waiting"
xdotool windowfocus --sync "$board_window" 2>/dev/null || true
xdotool key Escape
ended=no
for _ in $(seq 200); do
  kill -0 "$board_pid" 2>/dev/null || { ended=yes; break; }
  sleep 0.1
done
check "copy at exit: Escape is seen during the copy and ends the board" test "$ended" = yes
wait "$board_pid" 2>/dev/null
check "copy at exit: ends with 0" test "$?" = 0
touch "$release"
check "copy at exit: the list keeps the slot's earlier name" test "$(line_of "$b" 2)" = tone.wav
check "copy at exit: no unfinished copy under the file's name" test ! -e "$b/se/song.wav"
check "copy at exit: said on standard error" grep -q "ended before" "$b.stderr"
echo "  (copy: $((SECONDS - started)) s)"
fi

if want fifo; then
started=$SECONDS
# ---- a FIFO in the sound folder ------------------------------------------
b="$work/fifo"
mkdir -p "$b/se" "$work/music"
cp "$fixtures/song_pcm16.wav" "$b/se/tone.wav"
cp "$fixtures/tone_pcm16.wav" "$work/music/hit.wav"
mkfifo "$b/se/hit.wav" "$work/music/pipe.wav"
printf 'tone.wav\n' >"$b/se_list.txt"
launch "$b"
check "fifo: drop onto slot 2" "$drop_files" "$board_window" 350 150 "$work/music/hit.wav"
check "fifo: slot 2 takes the sound" until_true 50 slot_is 350 120 "$GREEN"
check "fifo: a FIFO dropped itself" "$drop_files" "$board_window" 550 150 "$work/music/pipe.wav"
click_at 150 150
check "fifo: the board answers (slot 1 plays)" until_true 50 slot_is 150 150 "$RED"
check "fifo: the dropped FIFO is not taken" pixel_is 550 150 "$MAGENTA"
stop_board
check "fifo: Escape ends with 0" test "$board_exit" = 0
check "fifo: the FIFO in the folder is left as it was" test -p "$b/se/hit.wav"
check "fifo: the copy has a free name" cmp -s "$work/music/hit.wav" "$b/se/hit (2).wav"
check "fifo: the list names it" test "$(line_of "$b" 2)" = "hit (2).wav"
echo "  (fifo: $((SECONDS - started)) s)"
fi

if want missing; then
started=$SECONDS
# ---- a listed file missing, copied back while the board runs ---------------
b="$work/missing"
mkdir -p "$b/se"
cp "$fixtures/song_pcm16.wav" "$b/se/tone.wav"
printf 'tone.wav\ngone.wav\nno_sound\n' >"$b/se_list.txt"
launch "$b"
check "missing: slot 2 is empty (magenta)" pixel_is 350 150 "$MAGENTA"
check "missing: ... with the band of a missing file" pixel_is 395 75 "$BAND"
check "missing: an empty slot has no band" pixel_is 595 75 "$MAGENTA"
cp "$last_shot" "$work/missing.png"
cp "$fixtures/song_pcm16.wav" "$b/se/gone.wav"
check "missing: the file copied back loads without a restart" \
  until_true 300 slot_is 350 150 "$GREEN"
check "missing: the band is gone" pixel_is 395 75 "$GREEN"
click_at 350 150
check "missing: and it plays" until_true 50 slot_is 350 150 "$RED"
stop_board
check "missing: Escape ends with 0" test "$board_exit" = 0
check "missing: the list keeps its name" test "$(line_of "$b" 2)" = gone.wav
echo "  (missing: $((SECONDS - started)) s)"
fi

if want deep; then
started=$SECONDS
# ---- a file deep in a long path --------------------------------------------
b="$work/deep"
mkdir -p "$b/se"
cp "$fixtures/song_pcm16.wav" "$b/se/tone.wav"
printf 'tone.wav\n' >"$b/se_list.txt"
deep="$work/show"
for part in 1 2 3 4 5 6; do deep="$deep/$(printf 'folder_of_the_show_%s_%040d' "$part" 0)"; done
mkdir -p "$deep"
cp "$fixtures/tone_pcm16.wav" "$deep/fanfare.wav"
cp "$fixtures/tone_vorbis.ogg" "$deep/chosen.ogg"
launch "$b"
check "deep path: ${#deep} bytes, longer than 260" test "${#deep}" -gt 300
check "deep path: drop onto slot 2" "$drop_files" "$board_window" 350 150 "$deep/fanfare.wav"
check "deep path: slot 2 takes it" until_true 50 slot_is 350 150 "$GREEN"
click_at 550 150 3
if wait_dialog; then
  choose_file "$deep/chosen.ogg"
  check "deep path: the dialog closes" dialog_gone
  check "deep path: slot 3 takes the chosen file" until_true 50 slot_is 550 150 "$GREEN"
else
  fail "deep path: no dialog"
fi
stop_board
check "deep path: Escape ends with 0" test "$board_exit" = 0
check "deep path: the dropped file is copied in under its name" \
  cmp -s "$deep/fanfare.wav" "$b/se/fanfare.wav"
check "deep path: the chosen file too" cmp -s "$deep/chosen.ogg" "$b/se/chosen.ogg"
check "deep path: the list names both" \
  test "$(line_of "$b" 2)|$(line_of "$b" 3)" = "fanfare.wav|chosen.ogg"
echo "  (deep: $((SECONDS - started)) s)"
fi

if want users; then
started=$SECONDS
# ---- another user's lock place ---------------------------------------------
# The board as one ordinary user, the lock's place in /tmp taken first by
# another (XDG_RUNTIME_DIR unset): the board starts, and is no "already open".
make_user() {
  local name=$1
  useradd -M -N -s /usr/sbin/nologin "$name" 2>/dev/null || return 1
  users+=("$name")
}
if [ "$(id -u)" != 0 ] || ! command -v useradd >/dev/null || ! command -v runuser >/dev/null; then
  echo "skipped: another user's lock (needs root, useradd and runuser to make two users)"
elif ! make_user "zbl$$a" || ! make_user "zbl$$b"; then
  echo "skipped: another user's lock (useradd failed)"
else
  owner="zbl$$a" other="zbl$$b"
  owner_id=$(id -u "$owner")
  b="$work/users"
  mkdir -p "$b/se" "$work/owner_home"
  cp "$fixtures/song_pcm16.wav" "$b/se/tone.wav"
  printf 'tone.wav\n' >"$b/se_list.txt"
  chown -R "$owner" "$b" "$work/owner_home"
  chmod 755 "$work"
  # Run as a user of its own, the sanitized program meets leaks at exit in
  # the system libraries (SDL, D-Bus, fontconfig) that the suppressions do
  # not take away there; this section is about the lock, and every other
  # section keeps the leak check.
  owner_asan=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  run_as_owner() {
    (cd "$b" && exec runuser -u "$owner" -- env -u XDG_RUNTIME_DIR DISPLAY="$DISPLAY" \
      SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null HOME="$work/owner_home" \
      ASAN_OPTIONS="$owner_asan" \
      GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 "$zarbelle" 2>"$b.stderr")
  }
  for how in folder link file; do
    rm -rf "/tmp/zarbelle-$owner_id" "/tmp/zarbelle-$owner_id.lock" "$work/other_dir"
    case $how in
      folder) runuser -u "$other" -- mkdir -m 777 "/tmp/zarbelle-$owner_id" ;;
      link)
        mkdir -m 777 "$work/other_dir" && chown "$other" "$work/other_dir"
        runuser -u "$other" -- ln -s "$work/other_dir" "/tmp/zarbelle-$owner_id"
        ;;
      file) runuser -u "$other" -- sh -c "umask 077; : >/tmp/zarbelle-$owner_id.lock" ;;
    esac
    # The other user holds a lock there where it can.
    holder=""
    if [ "$how" != file ]; then
      # Its output elsewhere: nothing waits for it once it is stopped.
      runuser -u "$other" -- flock "/tmp/zarbelle-$owner_id/zarbelle.lock" sleep 30 \
        >/dev/null 2>&1 </dev/null &
      holder=$!
      sleep 0.5
    fi
    run_as_owner &
    board_pid=$!
    await_board 300
    check "other user ($how): the board starts" kill -0 "$board_pid"
    stop_board
    check "other user ($how): Escape ends with 0" test "$board_exit" = 0
    check "other user ($how): not taken for a running copy" \
      sh -c "! grep -q 'already open' '$b.stderr'"
    [ -n "$holder" ] && kill "$holder" 2>/dev/null && wait "$holder" 2>/dev/null
  done
  # Its own place: made private, and a second start of the same user is
  # told the board is open.
  rm -rf "/tmp/zarbelle-$owner_id" "/tmp/zarbelle-$owner_id.lock" "$work/other_dir"
  run_as_owner &
  board_pid=$!
  await_board 300
  check "own lock: the folder is the user's own, 0700" \
    test "$(stat -c '%U %a' "/tmp/zarbelle-$owner_id")" = "$owner 700"
  first_pid=$board_pid
  (cd "$b" && runuser -u "$owner" -- env -u XDG_RUNTIME_DIR DISPLAY="$DISPLAY" \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null HOME="$work/owner_home" \
    timeout -s KILL 60 "$zarbelle") >"$work/second.log" 2>&1
  check "own lock: a second copy is told it is already open" grep -q "already open" "$work/second.log"
  board_pid=$first_pid
  stop_board
fi
echo "  (users: $((SECONDS - started)) s)"
fi

if want hung; then
started=$SECONDS
# ---- a hung sound server -----------------------------------------------------
# A PulseAudio daemon of the test's own, stopped (SIGSTOP) while the board
# plays through it: Escape still ends the board soon, and the next start is
# no "already open".
if ! command -v pulseaudio >/dev/null; then
  fail "pulseaudio not installed (tools/install_deps.sh test)"
else
  pulse="$work/pulse"
  mkdir -p "$pulse/home" "$pulse/runtime"
  HOME="$pulse/home" PULSE_RUNTIME_PATH="$pulse/runtime" pulseaudio -n --daemonize=no \
    --exit-idle-time=-1 --disable-shm=yes --log-target=file:"$pulse/log" \
    -L module-null-sink -L "module-native-protocol-unix socket=$pulse/native auth-anonymous=1" \
    >/dev/null 2>&1 &
  pulse_pid=$!
  until_true 200 test -S "$pulse/native"
  b="$work/hung"
  mkdir -p "$b/se"
  cp "$fixtures/song_pcm16.wav" "$b/se/song.wav"
  printf 'song.wav\n' >"$b/se_list.txt"
  launch "$b" SDL_AUDIODRIVER=pulseaudio PULSE_SERVER="unix:$pulse/native" \
    PULSE_RUNTIME_PATH="$pulse/runtime"
  click_at 150 150
  check "hung server: the board plays through the server" until_true 50 slot_is 150 150 "$RED"
  kill -STOP "$pulse_pid"
  sleep 1
  xdotool windowfocus --sync "$board_window" 2>/dev/null || true
  xdotool key Escape
  ended=no
  # Generous: the old board waited until the server went on, however long.
  for _ in $(seq 100); do
    kill -0 "$board_pid" 2>/dev/null || { ended=yes; break; }
    sleep 0.1
  done
  check "hung server: Escape ends the board within 10 s while the server is stopped" \
    test "$ended" = yes
  [ "$ended" = yes ] || kill -CONT "$pulse_pid"
  if [ "$ended" = yes ]; then
    wait "$board_pid" 2>/dev/null
    check "hung server: ends with 0" test "$?" = 0
  fi
  check "hung server: the list was saved" test "$(line_of "$b" 1)" = song.wav
  check "hung server: said on standard error" grep -q "did not close within a second" "$b.stderr"
  # The next start, on another device while the server is still stopped.
  launch "$b"
  check "hung server: the next start is no 'already open'" kill -0 "$board_pid"
  stop_board
  kill -CONT "$pulse_pid"
  kill "$pulse_pid" 2>/dev/null
  wait "$pulse_pid" 2>/dev/null
  pulse_pid=""
fi
echo "  (hung: $((SECONDS - started)) s)"
fi

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]

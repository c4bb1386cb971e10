#!/usr/bin/env bash
# The board killed (SIGKILL) at random moments while a script drops sound
# files on it and moves its level strip, RUNS times. After each kill every
# board file must be whole (old or new), and the board started again must
# come back as it was after one of the script's steps: never a mix of two
# saves, never anything the script had not yet begun, and nothing lost that
# the script had finished more than WINDOW seconds before the kill (2 s for
# the long run; CI gives the board more room, as its machine may be busy).
# With POWER_CUT_SHIM naming power_cut_shim.so, each kill is a power cut:
# the board runs with the shim, and what follows is judged on the folder as
# the disk would show it (power_cut_rebuild.py: only what was flushed).
#   kill_saves.sh ZARBELLE DROP_FILES FIXTURE_DIR RUNS [SEED] [WINDOW]
set -uo pipefail
zarbelle=$(readlink -f "$1")
drop_files=$(readlink -f "$2")
fixtures=$(readlink -f "$3")
runs=${4:-10}
seed=${5:-1}
window=${6:-2}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/zarbelle-kill-XXXXXX)
mkdir -p "$work/runtime" "$work/home" "$work/sources" && chmod 700 "$work/runtime"
cleanup() {
  [ -n "${killer_pid:-}" ] && kill "$killer_pid" 2>/dev/null
  [ -n "${board_pid:-}" ] && kill -KILL "$board_pid" 2>/dev/null
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=../support/e2e_lib.sh
source "$here/../support/e2e_lib.sh"
RANDOM=$seed

# Sounds of their own content each, outside the sound folder: a drop copies
# them in.
for k in $(seq 1 12); do
  cp "$fixtures/tone_pcm16.wav" "$work/sources/s$k.wav"
  printf 'LIST\004\0\0\0%04d' "$k" >>"$work/sources/s$k.wav"
done

now() { date +%s.%N; }

start_in() {
  local folder=$1
  shift
  (cd "$folder" && exec env "$@" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
    "$zarbelle") >>"$work/board.log" 2>&1 &
  board_pid=$!
  await_board 600
}

slot_x() { echo $(((($1 - 1) % 5) * 200 + 115)); }
slot_y() { echo $(((($1 - 1) / 5 % 4) * 173 + 100)); }

start_display "$work"
killed_runs=0 whole_runs=0 one_save_runs=0 latest_runs=0 late_runs=0 steps_total=0
worst_lag=0
for run in $(seq 1 "$runs"); do
  b="$work/run$run"
  mkdir -p "$b/se"
  log="$work/run$run.steps"
  : >"$log"
  cut=()
  if [ -n "${POWER_CUT_SHIM:-}" ]; then
    mkdir -p "$work/store$run"
    cut=(LD_PRELOAD="$(readlink -f "$POWER_CUT_SHIM")" ZARBELLE_CUT_ROOT="$(readlink -f "$b")"
      ZARBELLE_CUT_STORE="$work/store$run" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0")
  fi
  start_in "$b" "${cut[@]}" || { fail "run $run: the board did not start"; continue; }
  # The kill, at a random moment from 0.3 s to 6 s into the script.
  delay=$(printf '%d.%03d' $((RANDOM % 6)) $((RANDOM % 1000)))
  awk -v d="$delay" 'BEGIN { exit !(d >= 0.3) }' || delay=0.3
  (sleep "$delay" && echo "kill $(now)" >>"$log" && kill -KILL "$board_pid") &
  killer_pid=$!
  step=0
  while kill -0 "$board_pid" 2>/dev/null; do
    step=$((step + 1))
    if ((RANDOM % 2 == 0)); then
      slot=$((RANDOM % 20 + 1)) file=$((RANDOM % 12 + 1))
      echo "begin $step $(now) drop $slot s$file.wav" >>"$log"
      if ! "$drop_files" "$board_window" "$(slot_x "$slot")" "$(slot_y "$slot")" \
        "$work/sources/s$file.wav" >"$work/drop.log" 2>&1; then
        kill -0 "$board_pid" 2>/dev/null && fail "run $run: drop refused: $(cat "$work/drop.log")"
        break
      fi
    else
      from=$((RANDOM % 600 + 60)) to=$((RANDOM % 600 + 60))
      echo "begin $step $(now) strip $from $to" >>"$log"
      xdotool mousemove 1250 "$from" mousedown 1 2>/dev/null || break
      sleep 0.05
      xdotool mousemove 1250 "$to" 2>/dev/null || break
      sleep 0.2
      xdotool mouseup 1 2>/dev/null || break
      xdotool mousemove 500 710 2>/dev/null || break
    fi
    kill -0 "$board_pid" 2>/dev/null || break
    echo "done $step $(now)" >>"$log"
  done
  wait "$killer_pid" 2>/dev/null
  killer_pid=""
  wait "$board_pid" 2>/dev/null
  code=$?
  board_pid=""
  xdotool mouseup 1 2>/dev/null
  [ "$code" = 137 ] && killed_runs=$((killed_runs + 1))
  if [ -n "${POWER_CUT_SHIM:-}" ]; then
    python3 "$here/power_cut_rebuild.py" "$work/store$run" "$b.cut"
    rm -rf "$b" "$work/store$run"
    mv "$b.cut" "$b"
  fi
  cp "$b/config.txt" "$work/run$run.config.before" 2>/dev/null
  cp "$b/se_list.txt" "$work/run$run.list.before" 2>/dev/null
  # The next start, left at once: what it read is what it saves.
  start_in "$b" || { fail "run $run: the board did not start again"; continue; }
  stop_board
  verdict=$(python3 "$here/kill_saves_check.py" "$log" "$b" "$work/sources" "$window" \
    "$work/run$run.config.before" "$work/run$run.list.before")
  read -r whole one_save latest late lag steps <<<"$verdict"
  [ "$whole" = 1 ] && whole_runs=$((whole_runs + 1))
  [ "$one_save" = 1 ] && one_save_runs=$((one_save_runs + 1))
  [ "$latest" = 1 ] && latest_runs=$((latest_runs + 1))
  [ "$late" = 1 ] && late_runs=$((late_runs + 1))
  steps_total=$((steps_total + steps))
  worst_lag=$(awk -v a="$worst_lag" -v b="$lag" 'BEGIN { print (b > a ? b : a) }')
  if [ "$whole" != 1 ] || [ "$one_save" != 1 ] || [ "$late" = 1 ]; then
    fail "run $run (kill after ${delay}s): $verdict"
    sed 's/^/  /' "$log" >&2
    python3 "$here/kill_saves_check.py" "$log" "$b" "$work/sources" "$window" \
      "$work/run$run.config.before" "$work/run$run.list.before" explain >&2
  fi
  rm -rf "$b"
done
echo "[counts] runs $runs, killed $killed_runs, steps $steps_total, files whole $whole_runs," \
  "one save at the next start $one_save_runs, the very last step kept $latest_runs," \
  "a step finished more than ${window}s before the kill lost $late_runs," \
  "longest loss ${worst_lag}s"
check "every run was ended by SIGKILL" test "$killed_runs" -eq "$runs"
[ "$failures" -eq 0 ] && echo "all $checks checks passed"
exit $((failures > 0))

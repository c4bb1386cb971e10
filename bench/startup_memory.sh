#!/usr/bin/env bash
# Figures 2 and 3: time from launch to the first frame with the full board
# (120 sounds of 5 s), with a board of 120 songs of 2 min 50 s and with the
# empty board, beside the reference loader's time for the 5 s files, in the
# same rounds; resident memory of each a second after its first frame. With
# BENCH_BASELINE_PROGRAM (an earlier build of the program, see run_all.sh)
# the full board is also run with it in every round. Writes
# $results/startup.json, a line a round.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
rounds=${BENCH_ROUNDS:-7}

start_display "$scratch"
copy_board "$media/board" "$scratch/full"
copy_board "$media/empty_board" "$scratch/empty"
copy_board "$media/songs" "$scratch/songs"
baseline=${BENCH_BASELINE_PROGRAM:-}

note() { awk -v k="$2" '$1 == k { print $2 }' "$1"; }
ms() { awk -v us="$1" 'BEGIN { printf "%.3f", us / 1000 }'; }

run_reference() {
  "$build/launch_timed" "$scratch/ref.launch" "$build/reference_loader" "$media/board" \
    >"$scratch/ref.out"
  local launched ready done
  launched=$(note "$scratch/ref.launch" launch)
  ready=$(note "$scratch/ref.out" ready)
  done=$(note "$scratch/ref.out" done)
  reference_ms=$(((done - launched) / 1000))
  reference_load_ms=$(((done - ready) / 1000))
  reference_cpu_ms=$(($(note "$scratch/ref.out" cpu) / 1000))
  reference_formats=$(awk '$1 == "format" { printf "%s\"%s\": {\"count\": %d, \"ms\": %.3f}", \
    (n++ ? ", " : ""), $2, $3, $4 / 1e6 }' "$scratch/ref.out")
}

# run_board FOLDER [PROGRAM]: sets board_ms, board_rss_kb, board_bytes.
run_board() {
  zarbelle=${2:-$build/zarbelle} start_board "$1" board
  local launched shown
  launched=$(note "$launch_file" launch)
  shown=$(awk '$1 == "first_frame" { print $2; exit }' "$trace_file")
  board_bytes=$(awk '$1 == "first_frame" { print $3; exit }' "$trace_file")
  board_cpu_ms=$(($(awk '$1 == "first_frame" { print $4; exit }' "$trace_file") / 1000))
  board_ms=$(((shown - launched) / 1000))
  sleep 1
  board_rss_kb=$(resident_kb "$board_pid")
  stop_board
}

# Once each first, so that files and fonts are in the page cache.
run_reference
run_board "$scratch/full"
run_board "$scratch/songs"
run_board "$scratch/empty"
[ -n "$baseline" ] && run_board "$scratch/full" "$baseline"

: >"$results/startup.json"
for round in $(seq "$rounds"); do
  if ((round % 2)); then
    run_reference
    run_board "$scratch/full"
  else
    run_board "$scratch/full"
    run_reference
  fi
  ours_ms=$board_ms ours_rss=$board_rss_kb decoded=$board_bytes ours_cpu_ms=$board_cpu_ms
  load=$(cut -d' ' -f1 /proc/loadavg)
  run_board "$scratch/songs"
  songs_ms=$board_ms songs_rss=$board_rss_kb songs_bytes=$board_bytes songs_cpu_ms=$board_cpu_ms
  baseline_ms=0 baseline_rss=0 baseline_bytes=0
  if [ -n "$baseline" ]; then
    run_board "$scratch/full" "$baseline"
    baseline_ms=$board_ms baseline_rss=$board_rss_kb baseline_bytes=$board_bytes
  fi
  run_board "$scratch/empty"
  printf '{"round": %d, "reference_ms": %.3f, "reference_load_ms": %.3f, "ours_ms": %.3f, ' \
    "$round" "$(ms "$reference_ms")" "$(ms "$reference_load_ms")" "$(ms "$ours_ms")" \
    >>"$results/startup.json"
  printf '"empty_ms": %.3f, "reference_cpu_ms": %.3f, "ours_cpu_ms": %.3f, "empty_cpu_ms": %.3f, ' \
    "$(ms "$board_ms")" "$(ms "$reference_cpu_ms")" "$(ms "$ours_cpu_ms")" "$(ms "$board_cpu_ms")" \
    >>"$results/startup.json"
  printf '"load_average": %s, ' "$load" >>"$results/startup.json"
  printf '"songs_ms": %.3f, "songs_cpu_ms": %.3f, "songs_rss_kb": %d, "songs_bytes": %d, ' \
    "$(ms "$songs_ms")" "$(ms "$songs_cpu_ms")" "$songs_rss" "$songs_bytes" >>"$results/startup.json"
  printf '"baseline_ms": %.3f, "baseline_rss_kb": %d, "baseline_bytes": %d, ' \
    "$(ms "$baseline_ms")" "$baseline_rss" "$baseline_bytes" >>"$results/startup.json"
  printf '"ours_rss_kb": %d, "empty_rss_kb": %d, "decoded_bytes": %d, "reference_formats": {%s}}\n' \
    "$ours_rss" "$board_rss_kb" "$decoded" "$reference_formats" >>"$results/startup.json"
  echo "round $round: reference ${reference_ms}us, board ${ours_ms}us, songs ${songs_ms}us," \
    "empty ${board_ms}us, baseline ${baseline_ms}us," \
    "rss ${ours_rss}/${songs_rss}/${board_rss_kb}/${baseline_rss} kB"
done

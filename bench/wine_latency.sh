#!/usr/bin/env bash
# Figure 1c: the Windows program's press to heard under Wine, through the
# same kind of sound server as figure 1b: zarbelle.exe (built by
# tools/windows/build.sh into BENCH_WINE_BUILD, build-win64 unless set)
# plays through SDL's WASAPI driver, which Wine's audio driver hands to the
# benchmark's PulseAudio daemon. The board of clicks and the clicks are
# those of figure 1b. Wine's clock is not the presses' clock, so only press
# to heard is measured, not its parts. Not part of run_all.sh (it needs the
# Windows build). Writes $results/wine_clicks.json.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
clicks=${BENCH_CLICKS:-220}
wine_build=${BENCH_WINE_BUILD:-$root/build-win64}
[ -e "$wine_build/zarbelle.exe" ] || { echo "no $wine_build/zarbelle.exe" >&2; exit 1; }
export WINEDEBUG=-all

start_display "$scratch"
start_pulse
parec --device=bench.monitor --format=s16le --rate=48000 --channels=2 --latency-msec=2 --raw |
  python3 "$bench_dir/record_monitor.py" "$scratch/monitor.raw" "$scratch/monitor.stamps" &
recorder_pid=$!
copy_board "$media/clicks" "$scratch/board"
trace_file=$scratch/wine.trace
(cd "$scratch/board" && SDL_AUDIODRIVER=wasapi ZARBELLE_TIMING_TRACE="Z:$trace_file" \
  exec "$root/tools/windows/wine_run.sh" "$wine_build/wine" "$wine_build/zarbelle.exe") &
board_pid=$!
for _ in $(seq 3000); do
  grep -q '^first_frame' "$trace_file" 2>/dev/null && break
  sleep 0.02
done
grep -q '^first_frame' "$trace_file" || { echo "the board did not show a frame" >&2; exit 1; }
sleep 2

plan=$scratch/plan.txt
: >"$plan"
for slot in 0 1 2 3 4; do
  echo "$repeat_button 30 120 control" >>"$plan"
  echo "$(slot_centre "$slot") 30 120 setup" >>"$plan"
done
"$build/click_driver" "$plan" "$scratch/setup.txt"
sleep 1
: >"$plan"
RANDOM=11
for i in $(seq 0 $((clicks - 1))); do
  slot=$((5 + i % 15))
  echo "$(slot_centre "$slot") 30 $((40 + RANDOM % 110)) start" >>"$plan"
  echo "$(slot_centre "$slot") 30 $((40 + RANDOM % 110)) stop" >>"$plan"
done
underruns_before=$(server_underruns)
"$build/click_driver" "$plan" "$scratch/presses.txt"
sleep 0.5
underruns_after=$(server_underruns)
latency=$(pactl list sink-inputs | awk '/Buffer Latency/ { print $3; exit }')
sink_latency=$(pactl list sinks | awk '/configured/ { print $(NF - 1); exit }')
kill "$board_pid" 2>/dev/null || true
WINEPREFIX=$wine_build/wine wineserver -k 2>/dev/null || true
wait "$board_pid" 2>/dev/null || true
board_pid=""
kill "$recorder_pid" 2>/dev/null || true
wait "$recorder_pid" 2>/dev/null || true
recorder_pid=""
stop_pulse
python3 "$bench_dir/analyse.py" presses "$scratch/presses.txt" "$scratch/monitor.raw" \
  "$scratch/monitor.stamps" "${sink_latency:-0}" "$((underruns_after - underruns_before))" \
  "${latency:-0}" >"$results/wine_clicks.json"
cat "$results/wine_clicks.json"

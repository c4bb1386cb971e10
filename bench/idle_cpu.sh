#!/usr/bin/env bash
# Figure 5: the share of one core the program uses over 20 s with the full
# board shown and no input, then with 20 sounds looping; then the same 20
# slots looping on the board of songs (MP3 and Ogg at 44.1 kHz, every one
# played from its file), with the mixer's underrun count. With
# BENCH_BASELINE_PROGRAM (run_all.sh with BENCH_BASELINE) the earlier
# program is measured the same way in each round, idle and with the 20
# songs, side by side. The songs are measured once the board has counted
# the exact lengths of its MP3s (the survey's work, which runs for tens of
# seconds after the start): the steady state of 20 songs playing, not the
# count. With BENCH_IDLE_SERVER=1 both programs play through a PulseAudio
# daemon of the benchmark's own (a null sink, which takes sound at exactly
# its rate; SDL's disk driver takes the board's 128-frame buffers a third
# faster than that and the earlier program's 512-frame ones 7 % faster, so
# that each decodes and mixes that much more a second); the server's own
# time is not counted. Writes $results/idle.json, a line a round.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
rounds=${BENCH_IDLE_ROUNDS:-3}
seconds=${BENCH_IDLE_SECONDS:-20}
hz=$(getconf CLK_TCK)

share() {  # share PID SECONDS: percent of one core over the next SECONDS
  local before after
  before=$(cpu_ticks "$1")
  sleep "$2"
  after=$(cpu_ticks "$1")
  awk -v t="$((after - before))" -v hz="$hz" -v s="$2" 'BEGIN { print t * 100 / (hz * s) }'
}

# wait_for_survey: until the program notes that the survey thread has
# finished its work (the songs' exact lengths), at most
# BENCH_SURVEY_SECONDS (60 s; a program that does not note it is measured
# after those), then 2 s more.
wait_for_survey() {
  for _ in $(seq $((${BENCH_SURVEY_SECONDS:-60} * 10))); do
    grep -q '^survey_done' "$trace_file" 2>/dev/null && break
    sleep 0.1
  done
  sleep 2
}

start_display "$scratch"
if [ -n "${BENCH_IDLE_SERVER:-}" ]; then
  start_pulse
  export SDL_AUDIODRIVER=pulseaudio
fi
: >"$results/idle.json"
for round in $(seq "$rounds"); do
  copy_board "$media/board" "$scratch/board"
  start_board "$scratch/board" idle
  sleep 2
  idle=$(share "$board_pid" "$seconds")
  loop_first_page
  playing=$(share "$board_pid" "$seconds")
  started=$(grep -c '^start' "$trace_file")
  stop_board
  copy_board "$media/songs" "$scratch/songs"
  start_board "$scratch/songs" songs
  sleep 2
  loop_first_page
  wait_for_survey
  songs=$(share "$board_pid" "$seconds")
  songs_started=$(grep -c '^start' "$trace_file")
  stop_board
  # Written as the program closes its sound device.
  underruns=$(awk '$1 == "underruns" { print $2 }' "$trace_file")
  printf '{"round": %d, "idle_pct": %.3f, "playing_pct": %.3f, "sounds_started": %d, ' \
    "$round" "$idle" "$playing" "$started" >>"$results/idle.json"
  baseline_idle=-1
  baseline_songs=-1
  if [ -n "${BENCH_BASELINE_PROGRAM:-}" ]; then
    ours=$zarbelle
    zarbelle=$BENCH_BASELINE_PROGRAM
    copy_board "$media/board" "$scratch/board"
    start_board "$scratch/board" baseline_idle
    sleep 2
    baseline_idle=$(share "$board_pid" "$seconds")
    stop_board
    copy_board "$media/songs" "$scratch/songs"
    start_board "$scratch/songs" baseline_songs
    sleep 2
    loop_first_page
    wait_for_survey
    baseline_songs=$(share "$board_pid" "$seconds")
    stop_board
    zarbelle=$ours
  fi
  printf '"songs_pct": %.3f, "songs_started": %d, "songs_underruns": %d, ' \
    "$songs" "$songs_started" "${underruns:--1}" >>"$results/idle.json"
  printf '"baseline_idle_pct": %.3f, "baseline_songs_pct": %.3f, "load_average": %s}\n' \
    "$baseline_idle" "$baseline_songs" "$(cut -d' ' -f1 /proc/loadavg)" >>"$results/idle.json"
  echo "round $round: idle $idle %, 20 playing $playing % ($started started)," \
    "20 songs $songs % ($songs_started started, ${underruns:-no count of} underruns)"
done

#!/usr/bin/env bash
# Figure 4: hour-long sounds: LoadSound's time and the resident memory it
# adds, then each format heard while all four loop and short sounds start
# and stop, checked for gaps. Writes $results/long_load.json and
# $results/long_gaps.json.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

"$build/long_sounds" "$media/long" "$scratch" >"$scratch/long.txt"
cat "$scratch/long.txt"
: >"$results/long_load.json"
while read -r kind format ms _ _ loaded _ _ playing _; do
  [ "$kind" = load ] || continue
  size=$(stat -c %s "$media/long/long.$format")
  printf '{"format": "%s", "ms": %s, "loaded_kb": %s, "playing_kb": %s, "size_mb": %s}\n' \
    "$format" "$ms" "$loaded" "$playing" "$((size / 1000000))" >>"$results/long_load.json"
done <"$scratch/long.txt"
: >"$results/long_gaps.json"
while read -r kind format _ underruns _ playing _; do
  [ "$kind" = gaps ] || continue
  check=$(python3 "$bench_dir/analyse.py" gaps "$scratch/gap_$format.raw")
  echo "$check" | python3 -c "import json, sys; d = json.load(sys.stdin); \
d.update(format='$format', underruns=$underruns, long_playing=$playing); print(json.dumps(d))" \
    >>"$results/long_gaps.json"
done <"$scratch/long.txt"
cat "$results/long_gaps.json"

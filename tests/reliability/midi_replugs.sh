#!/usr/bin/env bash
# The pads' controller of the MIDI check unplugged and plugged in again
# many times over, its lights' port two seconds after its pads', while
# busy loops hold the two cores the check runs on: each time, the board
# must light the pads. Not a CI stage; docs/reliability.md says what it
# found.
#
#   tests/reliability/midi_replugs.sh BUILD_DIR [ROUNDS [LOOPS]]
#
# BUILD_DIR holds zarbelle and tests/midi_pads; ROUNDS replugs (20), LOOPS
# busy loops on the two cores (4). ZARBELLE_LOAD_CPUS names the cores (the
# last two of the machine).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
rounds=${2:-20}
loop_count=${3:-4}
cores=$(nproc)
cpus=${ZARBELLE_LOAD_CPUS:-$((cores > 1 ? cores - 2 : 0)),$((cores - 1))}

loops=()
stop_loops() {
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${loops[@]}"; do wait "$pid" 2>/dev/null || true; done
  loops=()
}
trap stop_loops EXIT
trap "exit 1" INT TERM
for _ in $(seq "$loop_count"); do
  taskset -c "$cpus" bash -c 'while :; do :; done' &
  loops+=("$!")
done
echo "load: $loop_count busy loops on cores $cpus; $rounds replugs"
MIDI_REPLUG_ROUNDS=$rounds taskset -c "$cpus" \
  bash "$root/tests/e2e/midi_pads.sh" "$build/zarbelle" "$build/tests/midi_pads"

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

# shellcheck source=../support/busy_loops.sh
source "$root/tests/support/busy_loops.sh"
for _ in $(seq "$loop_count"); do start_loop "$cpus"; done
echo "load: $loop_count busy loops on cores $cpus; $rounds replugs"
MIDI_REPLUG_ROUNDS=$rounds taskset -c "$cpus" \
  bash "$root/tests/e2e/midi_pads.sh" "$build/zarbelle" "$build/tests/midi_pads"

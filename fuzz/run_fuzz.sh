#!/usr/bin/env bash
# Runs every fuzz target for a fixed time each; fails on any finding.
#   run_fuzz.sh BUILD_DIR SECONDS FIXTURE_DIR
# BUILD_DIR is configured with clang and -DZARBELLE_FUZZ=ON. Inputs that
# reach new code collect in BUILD_DIR/fuzz-corpus/<target> (kept between
# runs), findings in BUILD_DIR/fuzz-findings, each run's log in
# BUILD_DIR/fuzz-<target>.log. The sound content check and the decoding path
# start from the first 4 KiB of every fixture, the board files from
# fuzz/seeds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=$2
fixtures=$3

sound_seeds="$build/fuzz-seeds/sound_format"
mkdir -p "$sound_seeds" "$build/fuzz-findings"
for file in "$fixtures"/*; do
  if [ -f "$file" ] && [ -r "$file" ]; then head -c 4096 "$file" >"$sound_seeds/$(basename "$file")"; fi
done

# Leaks inside the system libraries, as in the sanitizer test run.
export LSAN_OPTIONS="suppressions=$here/../tests/reliability/lsan.supp:print_suppressions=0"

status=0
for target in settings slot_list sound_format sound_decode; do
  seeds="$here/seeds/$target"
  dict="$here/$target.dict"
  case $target in
    sound_format | sound_decode)
      seeds="$sound_seeds"
      dict="$here/sound_format.dict"
      ;;
  esac
  corpus="$build/fuzz-corpus/$target"
  log="$build/fuzz-$target.log"
  mkdir -p "$corpus"
  if ! "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=8192 \
    -print_final_stats=1 -dict="$dict" \
    -artifact_prefix="$build/fuzz-findings/$target-" "$corpus" "$seeds" >"$log" 2>&1; then
    status=1
    echo "fuzz $target: FINDING (input in $build/fuzz-findings)"
    tail -n 40 "$log"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 || true)
  echo "fuzz $target: ${runs:-?} runs in $seconds s, ${coverage:-cov: ?}," \
    "corpus $(find "$corpus" -type f | wc -l) inputs"
done
exit "$status"

#!/usr/bin/env bash
# Long runs of the reliability tests with AddressSanitizer and UBSan (built
# in build-soak the way test.sh builds build-asan): the soak test for FRAMES
# frames (10 million by default), and the broken-sound corpus with FLIPS
# bit-flipped copies of each format for each of three seeds (400 by
# default). Prints the counts each run reports.
#   bench/soak_long.sh [FRAMES] [FLIPS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-10000000}
flips=${2:-400}
bash "$root/tools/install_deps.sh" test
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/tests/reliability/lsan.supp:print_suppressions=0
build="$root/build-soak"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DZARBELLE_TESTS=ON -DZARBELLE_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target unit_tests reliability_platform_tests
bash "$root/tests/fixtures/make_fixtures.sh" "$build/fixtures"
log=$(mktemp /tmp/zarbelle-soak-XXXXXX.log)

run() {  # run NAME COMMAND... : the counts it prints, its log on failure
  local name=$1 start=$SECONDS
  shift
  if "$@" >"$log" 2>&1; then
    grep '^\[counts\]' "$log" | sed "s/^/$name: /"
    echo "$name: passed in $((SECONDS - start)) s"
  else
    tail -n 60 "$log"
    echo "$name: FAILED (log in $log)"
    exit 1
  fi
}

(cd "$build" && run soak env ZARBELLE_SOAK_FRAMES="$frames" tests/unit_tests --gtest_filter='Soak.*')
for seed in 1 2 3; do
  (cd "$build" && run "flipped bits, seed $seed" env ZARBELLE_HOSTILE_FLIPS="$flips" \
    ZARBELLE_HOSTILE_SEED="$seed" SDL_VIDEODRIVER=dummy \
    tests/reliability/reliability_platform_tests --gtest_filter='HostileSounds.*FlippedBits*')
done
rm -f "$log"

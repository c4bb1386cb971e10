#!/usr/bin/env bash
# The fuzz targets for longer than CI gives them: SECONDS each (10 minutes
# by default), with AddressSanitizer and UBSan, keeping what they learn in
# build-fuzz/fuzz-corpus for the next run. Prints the executions, coverage
# and corpus size of each target; fails on any finding (inputs in
# build-fuzz/fuzz-findings).
#   bench/fuzz_long.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
bash "$root/tools/install_deps.sh" test
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARBELLE_FUZZ=ON -DZARBELLE_TESTS=OFF >/dev/null
cmake --build "$root/build-fuzz" -j"$(nproc)" --target settings_fuzz slot_list_fuzz sound_format_fuzz \
  sound_decode_fuzz
bash "$root/tests/fixtures/make_fixtures.sh" "$root/build-fuzz/fixtures"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
bash "$root/fuzz/run_fuzz.sh" "$root/build-fuzz" "$seconds" "$root/build-fuzz/fixtures"

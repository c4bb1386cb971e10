#!/usr/bin/env bash
# Builds everything and runs every test: unit tests on the fake platform,
# the real SDL layer headless, and the whole program under Xvfb; then all of
# it again with the sanitizers, and the fuzz targets for a short time.
# Installs missing packages with apt-get.
#
# ./test.sh --quick is the inner loop: the format check, the build in build/
# and the unit and integration suites, without the end-to-end runs, the
# sanitizers, the fuzz targets or the Windows stage. ZARBELLE_JOBS sets the
# jobs for the build and ctest (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
quick=false
if [ "${1:-}" = "--quick" ]; then quick=true; fi
jobs=${ZARBELLE_JOBS:-$(nproc)}
bash "$root/tools/install_deps.sh" test
bash "$root/tools/check_format.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARBELLE_TESTS=ON >/dev/null
cmake --build "$root/build" -j"$jobs"
if $quick; then
  (cd "$root/build" && ctest --output-on-failure -j"$jobs" -L '^(unit|integration)$')
  exit 0
fi
(cd "$root/build" && ctest --output-on-failure -j"$jobs")

# The program linked with link-time optimisation, where the compiler sees
# every translation unit at once: two different types of one name (a One
# Definition Rule violation, undefined behaviour) fail the build.
cmake -S "$root" -B "$root/build-lto" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARBELLE_TESTS=OFF \
  -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON -DCMAKE_CXX_FLAGS="-Wodr" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wodr -Werror=odr" >/dev/null
cmake --build "$root/build-lto" -j"$jobs" --target zarbelle

# The same suite again, built with AddressSanitizer and UBSan: any report
# fails the test it happens in. Leaks in our code count; those inside the
# system libraries under it are listed in tests/reliability/lsan.supp.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/tests/reliability/lsan.supp:print_suppressions=0
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DZARBELLE_TESTS=ON -DZARBELLE_SANITIZE=ON >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
(cd "$root/build-asan" && ctest --output-on-failure -j"$jobs")

# Every fuzz target for a short fixed time (clang, libFuzzer); any finding
# fails. bench/fuzz_long.sh runs them for longer.
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARBELLE_FUZZ=ON -DZARBELLE_TESTS=OFF >/dev/null
cmake --build "$root/build-fuzz" -j"$jobs" --target settings_fuzz slot_list_fuzz sound_format_fuzz \
  sound_decode_fuzz
bash "$root/fuzz/run_fuzz.sh" "$root/build-fuzz" 10 "$root/build/fixtures"

# The same source as a Windows program, its tests under Wine (the libraries
# it links are built once into a cached prefix outside the tree).
bash "$root/tools/windows/test.sh" "$root/build-win64" "$root/build/zarbelle"

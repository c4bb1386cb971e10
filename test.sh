#!/usr/bin/env bash
# Builds everything and runs every test: unit tests on the fake platform,
# the real SDL layer headless, and the whole program under Xvfb. Installs
# missing packages with apt-get.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
bash "$root/tools/install_deps.sh" test
bash "$root/tools/check_format.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARBELLE_TESTS=ON >/dev/null
cmake --build "$root/build" -j"$(nproc)"
cd "$root/build"
ctest --output-on-failure -j"$(nproc)"

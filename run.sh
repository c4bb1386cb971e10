#!/usr/bin/env bash
# Builds the board and starts it: in FOLDER if given, else in the demo board
# (demo/, made on first run). Installs missing packages with apt-get.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
bash "$root/tools/install_deps.sh" run
# build/ is ./test.sh's too: its tests are left as they are, so neither
# script undoes the other's build. A first build has them where GoogleTest
# is installed; only the program and the demo sounds are built here.
tests=()
if [ ! -f "$root/build/CMakeCache.txt" ]; then
  if pkg-config --exists gtest 2>/dev/null; then tests=(-DZARBELLE_TESTS=ON); else tests=(-DZARBELLE_TESTS=OFF); fi
fi
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target zarbelle make_demo_sounds >/dev/null
folder=${1:-"$root/demo"}
if [ "$#" -eq 0 ]; then bash "$root/tools/make_demo_board.sh" "$folder" "$root/build"; fi
exec "$root/build/zarbelle" -- "$folder"

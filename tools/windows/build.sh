#!/usr/bin/env bash
# Builds the Windows program on a Debian machine, from nothing: the cross
# compilers, Wine and the libraries first (tools/windows/deps.sh, kept in a
# prefix outside the source tree and reused), then zarbelle.exe (statically
# linked: it imports only DLLs every Windows has) in build-win64/, and the
# folder a Windows user unpacks, zipped: build-win64/zarbelle-win64.zip.
#   tools/windows/build.sh [BUILD_FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-win64}
bash "$root/tools/windows/deps.sh"
export ZARBELLE_WIN_DEPS=${ZARBELLE_WIN_DEPS:-$HOME/.cache/zarbelle/win64-deps}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DZARBELLE_TESTS="${ZARBELLE_TESTS:-ON}" >/dev/null
cmake --build "$build" -j"${ZARBELLE_JOBS:-2}"

# What a Windows user gets: the program and a note on how to start it.
package=$build/zarbelle-win64
rm -rf "$package" "$package.zip"
mkdir -p "$package"
cp "$build/zarbelle.exe" "$package/"
cp "$root/resources/windows_readme.txt" "$package/README.txt"
(cd "$build" && zip -qr zarbelle-win64.zip zarbelle-win64)
echo "Windows program: $build/zarbelle.exe, to hand out: $package.zip"

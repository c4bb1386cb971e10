#!/usr/bin/env bash
# The Debian package made with `cpack -G DEB`: its control fields, what it
# holds, and the program in it built for installing.
#   check_package.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/zarbelle-package-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The same check and fail steps as the end-to-end scripts.
# shellcheck source=../support/e2e_lib.sh
source "$(dirname "$0")/../support/e2e_lib.sh"

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack -G DEB"
  exit 1
fi
debs=("$work"/zarbelle_*.deb)
check "one package made (${debs[*]##*/})" test "${#debs[@]}" -eq 1 -a -f "${debs[0]}"
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }

check "Package: zarbelle" test "$(field Package)" = zarbelle
check "Version: $(field Version)" grep -qE '^[0-9]+\.[0-9]+\.[0-9]+$' <<<"$(field Version)"
check "Architecture: $(field Architecture)" test "$(field Architecture)" = "$(dpkg --print-architecture)"
check "Section: sound" test "$(field Section)" = sound
check "Maintainer given" grep -q '@' <<<"$(field Maintainer)"
check "Description with a synopsis and more" test "$(field Description | wc -l)" -ge 3
depends=$(field Depends)
echo "  Depends: $depends"
# One package name a line, alternatives included.
tr ',|' '\n\n' <<<"$depends" | awk 'NF {print $1}' >"$work/depends"
for library in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libgtk-3-0 libfontconfig1 libsndfile1 libsoxr0 \
  libx11-6 libc6 libstdc++6; do
  check "depends on $library" grep -qxF "$library" "$work/depends"
done
check "SDL_mixer is not needed" bash -c "! grep -q mixer '$work/depends'"
check "depends on a Japanese font" grep -qxF fonts-ipafont-gothic "$work/depends"
check "no -dev package among the dependencies" bash -c "! grep -q -- '-dev$' '$work/depends'"

# What it holds: the program, the entry, the icons, the man page; only
# below /usr.
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for file in ./usr/bin/zarbelle ./usr/share/applications/zarbelle.desktop \
  ./usr/share/icons/hicolor/32x32/apps/zarbelle.png \
  ./usr/share/icons/hicolor/256x256/apps/zarbelle.png ./usr/share/man/man1/zarbelle.1.gz; do
  check "holds $file" grep -qxF "$file" "$work/contents"
done
check "nothing outside /usr" bash -c "! grep -vE '^\./(usr(/.*)?)?$' '$work/contents'"

# The program in it: stripped, no build-tree path in it, runs.
dpkg-deb -x "$deb" "$work/root"
bin="$work/root/usr/bin/zarbelle"
check "program stripped" bash -c "file '$bin' | grep -q ', stripped'"
check "no library path baked in" bash -c "! readelf -d '$bin' | grep -qE 'RPATH|RUNPATH'"
check "no build or source folder named in it" \
  bash -c "! strings '$bin' | grep -qF -e '$build' -e '$source_dir'"
check "packaged desktop entry valid" \
  desktop-file-validate "$work/root/usr/share/applications/zarbelle.desktop"
check "packaged program answers --help" bash -c "'$bin' --help | grep -q 'usage: zarbelle'"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]

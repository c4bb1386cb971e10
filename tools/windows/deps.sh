#!/usr/bin/env bash
# Installs the Windows cross compilers and Wine, and cross-builds the
# program's libraries for 64-bit Windows, statically and Release, into one
# prefix outside the source tree:
#   ${ZARBELLE_WIN_DEPS:-$HOME/.cache/zarbelle/win64-deps}
# The sources are Debian's own source packages, fetched through a private
# source list (the machine's apt configuration is left alone) and checked
# file by file against their .dsc, whose own hash is checked against the
# archive's signed index. A prefix built by this version of the script is
# kept and reused.
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/../.." && pwd)
# Raise when the libraries or their options change: a new prefix is built.
script_version=1
prefix=${ZARBELLE_WIN_DEPS:-$HOME/.cache/zarbelle/win64-deps}
# The stamp names the list of libraries below: a library added to it is
# built alone, into the same prefix, by the next run.
library_list=$(grep -E '^(cmake|configure)_library ' "$0" | sha256sum | cut -c1-12)
stamp=$prefix/.built-by-deps-$script_version-$library_list
host=x86_64-w64-mingw32
jobs=${ZARBELLE_JOBS:-2}

cross_packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev wine wine64 cmake ninja-build pkg-config make dpkg-dev
  xvfb xauth xdotool x11-utils imagemagick openbox fonts-ipafont-gothic sox opus-tools zip
)
missing=()
for package in "${cross_packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

if [ -e "$stamp" ]; then
  echo "Windows libraries: $prefix (built before)"
  exit 0
fi
started=$(date +%s)
work=$prefix.work
# A prefix of another version of this script is built anew; one this
# version left unfinished, or built with fewer libraries, goes on from the
# libraries it finished.
if ! [ -e "$prefix/.deps-$script_version" ]; then
  rm -rf "$prefix" "$work"
fi
rm -f "$prefix"/.built-by-deps-*
mkdir -p "$prefix"
touch "$prefix/.deps-$script_version"
mkdir -p "$prefix" "$work/apt/sources" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" \
  "$work/src" "$work/build"

# deb-src entries for the archives the machine's own deb entries name.
for list in /etc/apt/sources.list.d/*.sources; do
  [ -e "$list" ] || continue
  sed 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$list" >"$work/apt/sources/$(basename "$list")"
done
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -e "$list" ] || continue
  sed -n 's/^deb \(.*\)$/deb-src \1/p' "$list" >"$work/apt/sources/$(basename "$list")"
done
apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt/sources"
  -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
  -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" update -qq

# fetch PACKAGE : its source package's files in $work/src, each checked;
# prints the path of the upstream tarball.
fetch() {
  local package=$1 dsc name sum index
  (cd "$work/src" && apt-get "${apt_options[@]}" source --download-only -qq "$package" \
    >/dev/null 2>&1) || true
  dsc=$(ls "$work/src/${package}"_*.dsc 2>/dev/null | head -n1)
  if [ -z "$dsc" ]; then
    echo "no source package $package" >&2
    return 1
  fi
  # The .dsc as the signed index lists it, then every file as the .dsc does.
  sum=$(sha256sum "$dsc" | cut -d' ' -f1)
  index=$(apt-cache "${apt_options[@]}" showsrc "$package")
  if ! grep -qF " $sum $(stat -c %s "$dsc") $(basename "$dsc")" <<<"$index"; then
    echo "$(basename "$dsc"): hash not in the archive's index" >&2
    return 1
  fi
  # Every file the .dsc lists. Two may be missing: an upstream signature
  # (.asc) the archive does not carry, and Debian's own packaging
  # (.debian.tar.*), which a mirror may not serve and the build never uses;
  # the upstream tarball is always there and checked.
  awk '/^Checksums-Sha256:/ {f = 1; next} /^[^ ]/ {f = 0} f && NF == 3 {print $1 "  " $3}' "$dsc" |
    while read -r sum name; do
      if [ -e "$work/src/$name" ]; then
        echo "$sum  $name"
      elif [ "${name%.asc}" = "$name" ] && [ "${name%.debian.tar.*}" = "$name" ]; then
        echo "$sum  $name"
      fi
    done >"$dsc.sha256"
  if ! (cd "$work/src" && sha256sum --quiet -c "$(basename "$dsc").sha256" >&2); then
    echo "$(basename "$dsc"): a file does not match" >&2
    return 1
  fi
  name=$(awk '/^Checksums-Sha256:/ {f = 1; next} /^[^ ]/ {f = 0} f && $3 ~ /\.orig\.tar\.[a-z0-9]+$/ {print $3}' \
    "$dsc")
  echo "$work/src/$name"
}

# unpack PACKAGE : its upstream sources in $work/src/PACKAGE; prints the folder.
unpack() {
  local tarball folder
  tarball=$(fetch "$1") || return 1
  folder=$work/src/$1
  mkdir -p "$folder"
  tar -xf "$tarball" -C "$folder" --strip-components=1 || return 1
  echo "$folder"
}

toolchain=$root/cmake/mingw-w64-x86_64.cmake
export ZARBELLE_WIN_DEPS=$prefix
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=

# done_before PACKAGE : true when this version of the script built it
# already; marks nothing.
done_before() {
  [ -e "$prefix/.done-$1" ]
}

# cmake_library PACKAGE CMAKE_OPTIONS...
cmake_library() {
  local package=$1 source
  shift
  done_before "$package" && return 0
  rm -rf "$work/src/$package" "$work/src/${package}"_* "$work/build/$package"
  source=$(unpack "$package") || return 1
  if declare -F "prepare_$package" >/dev/null; then "prepare_$package" "$source" || return 1; fi
  echo "  $package"
  cmake -S "$source" -B "$work/build/$package" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" >"$work/build/$package.log" 2>&1 ||
    { tail -n 30 "$work/build/$package.log" >&2; return 1; }
  cmake --build "$work/build/$package" -j"$jobs" >>"$work/build/$package.log" 2>&1 &&
    cmake --install "$work/build/$package" >>"$work/build/$package.log" 2>&1 ||
    { tail -n 30 "$work/build/$package.log" >&2; return 1; }
  touch "$prefix/.done-$package"
}

# configure_library PACKAGE CONFIGURE_OPTIONS...
configure_library() {
  local package=$1 source
  shift
  done_before "$package" && return 0
  rm -rf "$work/src/$package" "$work/src/${package}"_*
  source=$(unpack "$package") || return 1
  echo "  $package"
  (cd "$source" &&
    ./configure --host="$host" --prefix="$prefix" --enable-static --disable-shared \
      CC="$host-gcc-posix" CXX="$host-g++-posix" CFLAGS="-O2 -D_FORTIFY_SOURCE=0" \
      CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" "$@" &&
    make -j"$jobs" && make install) >"$work/build/$package.log" 2>&1 ||
    { tail -n 30 "$work/build/$package.log" >&2; return 1; }
  touch "$prefix/.done-$package"
}

# Two changes to SDL for the tests, which read the disk audio driver's
# output while it plays, as on Linux: SDL opens a file it writes shared with
# no reader; and on Windows it reads every variable into one buffer, so the
# driver's delay, read after its file's name, would stand for that name.
prepare_libsdl2() {
  local rwops=$1/src/file/SDL_rwops.c disk=$1/src/audio/disk/SDL_diskaudio.c
  grep -q '(w_right) ? 0 : FILE_SHARE_READ' "$rwops" || { echo "SDL_rwops.c changed" >&2; return 1; }
  sed -i 's/(w_right) ? 0 : FILE_SHARE_READ/FILE_SHARE_READ | FILE_SHARE_WRITE/' "$rwops"
  perl -0pi -e 's/(    const char \*fname = get_filename\(iscapture, handle \? NULL : devname\);\n)(    const char \*envr = SDL_getenv\(DISKENVR_IODELAY\);\n)/$2    const int delay = envr != NULL ? SDL_atoi(envr) : 0;\n$1/; s/_this->hidden->io_delay = SDL_atoi\(envr\);/_this->hidden->io_delay = delay;/' "$disk"
  grep -q 'io_delay = delay;' "$disk" || { echo "SDL_diskaudio.c changed" >&2; return 1; }
}

echo "Building the Windows libraries into $prefix"
cmake_library freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_library libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
cmake_library libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
cmake_library libogg -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
cmake_library libvorbis -DBUILD_TESTING=OFF
configure_library opus --disable-doc --disable-extra-programs
cmake_library flac -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF \
  -DBUILD_CXXLIBS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DWITH_FORTIFY_SOURCE=OFF \
  -DWITH_STACK_PROTECTOR=OFF
configure_library mpg123 --disable-components --enable-libmpg123 --with-cpu=x86-64
configure_library lame --disable-frontend --disable-decoder --disable-gtktest
cmake_library libsndfile -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
  -DBUILD_REGTEST=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=ON -DENABLE_CPACK=OFF \
  -DINSTALL_MANPAGES=OFF -DINSTALL_PKGCONFIG_MODULE=ON -DCMAKE_C_FLAGS="-DFLAC__NO_DLL"
cmake_library libsoxr -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_OPENMP=OFF \
  -DWITH_LSR_BINDINGS=OFF -DWITH_DEV_TRACE=OFF
cmake_library libebur128 -DBUILD_STATIC_LIBS=ON -DENABLE_TESTS=OFF
# OSC remote control: messages read and written by liblo (the sockets are
# the board's own). A mirror that does not serve its sources leaves it out:
# the Windows board then runs without OSC (cmake/windows.cmake).
configure_library liblo --disable-threads --disable-tests --disable-network-tests \
  --disable-tools --disable-examples --disable-doc ||
  echo "  liblo not built: the Windows board has no OSC" >&2
# MIDI controllers through WinMM.
cmake_library rtmidi -DRTMIDI_BUILD_TESTING=OFF -DRTMIDI_API_WINMM=ON
cmake_library googletest -DBUILD_GMOCK=ON -Dgtest_force_shared_crt=ON

rm -rf "$work"
touch "$stamp"
echo "Windows libraries built in $(($(date +%s) - started)) s: $prefix"

#!/usr/bin/env bash
# Installs the Debian packages the board needs that are not there yet.
#   install_deps.sh run    building and running the board
#   install_deps.sh test   also everything the tests use
#   install_deps.sh bench  what the board needs and what bench/ uses
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config libx11-dev
  libsdl2-dev libsdl2-ttf-dev libgtk-3-dev libfontconfig-dev
  libsndfile1-dev libsoxr-dev libebur128-dev liblo-dev zlib1g-dev
  # MIDI controllers: RtMidi (the ALSA sequencer and JACK), with JACK 2.
  librtmidi-dev libjack-jackd2-dev
  fonts-ipafont-gothic sox libsox-fmt-mp3 libsox-fmt-base
)
test_packages=(
  libgtest-dev clang-format xvfb xauth xdotool x11-utils x11-xkb-utils imagemagick
  opus-tools clang fonts-dejavu-core openbox strace
  # The OSC client of the end-to-end test and of the benchmark; ss shows
  # the address its port is bound to.
  python3 iproute2
  # A sound server of the tests' own, to hang (tests/reliability/board_faults.sh)
  # and to pull outputs away from the board (tests/e2e/outputs_pulse.sh).
  pulseaudio pulseaudio-utils
  # A JACK server of the tests' own with its dummy driver: the MIDI path
  # end to end (tests/e2e/midi_pads.sh).
  jackd2
  desktop-file-utils man-db groff-base dpkg-dev file binutils
  # The Windows build and its tests under Wine (tools/windows/).
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 ninja-build zip
)
# clang's sanitizer and libFuzzer runtimes: a package of their own where the
# distribution has one (Debian 12), part of clang's own packages elsewhere.
runtime_package() {
  [ "${1:-run}" = "test" ] && apt-cache show libclang-rt-dev >/dev/null 2>&1
}
if runtime_package "${1:-run}"; then test_packages+=(libclang-rt-dev); fi
bench_packages=(
  xvfb xauth libx11-dev libxtst-dev opus-tools python3 libsdl2-mixer-dev
  # A sound server of the benchmarks' own, its monitor recorded with parec.
  pulseaudio pulseaudio-utils
)

packages=("${run_packages[@]}")
if [ "${1:-run}" = "test" ]; then packages+=("${test_packages[@]}"); fi
if [ "${1:-run}" = "bench" ]; then packages+=("${bench_packages[@]}"); fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
if runtime_package "${1:-run}"; then missing+=(libclang-rt-dev); fi
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null

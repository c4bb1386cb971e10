#!/usr/bin/env bash
# Installs the Debian packages the board needs that are not there yet.
#   install_deps.sh run    building and running the board
#   install_deps.sh test   also everything the tests use
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libgtk-3-dev libfontconfig-dev
  fonts-ipafont-gothic sox libsox-fmt-mp3 libsox-fmt-base
)
test_packages=(
  libgtest-dev clang-format xvfb xauth xdotool x11-utils imagemagick opus-tools
)

packages=("${run_packages[@]}")
if [ "${1:-run}" = "test" ]; then packages+=("${test_packages[@]}"); fi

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
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# By hand, as root: the Debian package on a clean Debian 12. Makes a minimal
# Debian 12 with debootstrap in ROOT (or reuses one made before, first
# removing the package and whatever it pulled in), installs DEB there with
# apt-get so that apt resolves its declared dependencies, and starts the
# board as a plain user through the installed desktop entry's Exec line on
# an Xvfb of its own; the screenshots land in ROOT.shots/.
#   clean_install_check.sh DEB ROOT
# Needs debootstrap, xvfb, xdotool, imagemagick and sox outside; the chroot has
# no sound device, so the second start uses SDL's disk driver.
set -euo pipefail
deb=$(realpath "$1")
root=$2
shots="$root.shots"
suite=bookworm
mirror=http://deb.debian.org/debian

if [ ! -x "$root/usr/bin/apt-get" ]; then
  debootstrap --variant=minbase "$suite" "$root" "$mirror"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  umount "$root/dev" "$root/proc" 2>/dev/null || true
}
trap cleanup EXIT

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
in_root apt-get purge -y -qq zarbelle >/dev/null 2>&1 || true
in_root apt-get autoremove -y -qq --purge >/dev/null 2>&1 || true
cp "$deb" "$root/tmp/"
in_root apt-get update -qq
in_root apt-get install -y "/tmp/$(basename "$deb")"

in_root id show >/dev/null 2>&1 || in_root useradd -m show
in_root rm -rf /home/show/.local/share/zarbelle /tmp/launcher
mkdir -p "$root/tmp/launcher"
printf 'another program\n' >"$root/tmp/launcher/config.txt"
in_root chown -R show:show /tmp/launcher

rm -rf "$shots"
mkdir -p "$shots"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$shots/displayfd" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1200); do [ -s "$shots/displayfd" ] && break; sleep 0.05; done
display=":$(head -n1 "$shots/displayfd")"
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/zarbelle.desktop")
echo "Exec line: $exec_line"

start() {  # start NAME [VAR=VALUE...] : one start from the desktop, shot, Escape
  local name=$1 window="" pid
  shift
  chroot --userspec=show:show "$root" env -i HOME=/home/show DISPLAY="$display" \
    PATH=/usr/bin:/bin LANG=C.UTF-8 "$@" sh -c "cd /tmp/launcher && exec $exec_line" \
    >"$shots/$name.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    window=$(DISPLAY=$display xdotool search --name '^Zarbelle Ver1.0$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  sleep 2
  DISPLAY=$display import -window root "$shots/$name.png"
  DISPLAY=$display xdotool windowfocus --sync "$window" key Escape 2>/dev/null || kill "$pid"
  wait "$pid" && echo "$name: ended with 0" || echo "$name: ended with $?"
}

start first
board="$root/home/show/.local/share/zarbelle/board"
ls -la "$board" "$board/se"
# A sound on slot 1 for the second start.
sox -n -r 44100 -c 2 -b 16 "$board/se/tone.wav" synth 2 sine 440 gain -6
in_root chown -R show:show /home/show/.local/share/zarbelle
sed -i '1s/.*/tone.wav/' "$board/se_list.txt"
start second SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/tmp/board.raw
echo "slot list starts: $(head -n1 "$board/se_list.txt")"
echo "launcher folder: $(ls -A "$root/tmp/launcher"), config.txt: $(cat "$root/tmp/launcher/config.txt")"

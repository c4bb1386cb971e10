#!/usr/bin/env bash
# Makes a demo board in FOLDER: FOLDER/se with sounds made by
# BUILD_DIR/make_demo_sounds (a few turned into Ogg Vorbis and MP3 by sox)
# and FOLDER/se_list.txt placing them on the buttons.
#
# Whatever is already there is kept: a sound is made only when it is
# missing, and an existing se_list.txt (or config.txt, which this never
# writes) is left as the user left it. Running it again changes nothing.
#
# Usage: make_demo_board.sh FOLDER BUILD_DIR
set -euo pipefail

if [ "$#" -ne 2 ]; then
  echo "usage: $0 FOLDER BUILD_DIR" >&2
  exit 2
fi
folder=$1
build_dir=$2
se="$folder/se"
tmp="$folder/se-wav-tmp"
list="$folder/se_list.txt"

# The sounds as they land in se, in button order. The extension says the
# format: .wav is copied as made, .ogg and .mp3 are converted by sox
# (-R: repeatable, so every run makes the same bytes).
sounds=(
  tone_a440.wav chime.ogg click.wav pad_loop.ogg rise.mp3 fall.wav
  blip_high.wav blip_low.wav drum.roll.wav fanfare.mp3 coin.wav whoosh.wav
)

mkdir -p "$se"

missing=()
for name in "${sounds[@]}"; do
  [ -e "$se/$name" ] || missing+=("$name")
done

if [ "${#missing[@]}" -gt 0 ]; then
  tool="$build_dir/make_demo_sounds"
  if [ ! -x "$tool" ]; then
    echo "$0: $tool not found; build the make_demo_sounds target first" >&2
    exit 1
  fi
  rm -rf "$tmp"
  trap 'rm -rf "$tmp"' EXIT
  "$tool" "$tmp"
  mkdir "$tmp/out"
  for name in "${missing[@]}"; do
    made="$tmp/${name%.*}.wav"  # chime.ogg from chime.wav, drum.roll.wav from itself
    case "$name" in
      *.wav) cp "$made" "$tmp/out/$name" ;;
      *.ogg) sox -R -q "$made" -C 6 "$tmp/out/$name" ;;
      *.mp3) sox -R -q "$made" -C 192 "$tmp/out/$name" ;;
    esac
    # Finished files only ever appear in se whole.
    mv "$tmp/out/$name" "$se/$name"
  done
  rm -rf "$tmp"
fi

if [ ! -e "$list" ]; then
  # 120 buttons, 20 a page: the sounds on page 1 from the first button, and
  # two of them again on page 6, on its first and its last button.
  slots=()
  for ((i = 1; i <= 120; i++)); do slots[i]=no_sound; done
  for ((i = 0; i < ${#sounds[@]}; i++)); do slots[i + 1]=${sounds[i]}; done
  slots[101]=chime.ogg
  slots[120]=drum.roll.wav
  printf '%s\n' "${slots[@]}" >"$list.part"
  mv "$list.part" "$list"
fi

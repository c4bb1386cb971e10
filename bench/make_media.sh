#!/usr/bin/env bash
# Makes the benchmarks' sounds with sox and opusenc, once (kept in MEDIA):
#   board/        120 slots: 40 each of WAV (48 kHz), Ogg Vorbis and MP3
#                 (44.1 kHz), 5 s stereo each, a tone on the left and pink
#                 noise on the right; se_list.txt interleaves the formats
#   empty_board/  the same program's base: 120 empty slots
#   long/         long.{wav,ogg,mp3,opus}: 60 minutes of a 997 Hz sine at
#                 -6 dBFS (no whole number of periods fits a piece, so a
#                 dropped piece shows); short_0..7.wav for the slots that
#                 start and stop
#   songs/        120 slots of songs, 2 min 50 s each: 60 MP3 (128 kb/s) and
#                 60 Ogg Vorbis, 44.1 kHz stereo, interleaved; six different
#                 songs of each format, each copied ten times (separate files)
#   clicks/       for the sound server's figure: slots 1-5 silent songs of
#                 2 min 50 s (MP3 and Ogg, played from their files, heard as
#                 nothing), slots 6-20 WAVs of 2 s (48 kHz) that begin with
#                 20 ms of a loud square wave at their first frame, then
#                 silence, so that each start is found in a recording
set -euo pipefail
media=$1
songs_stamp=$media/.made-songs-1
clicks_stamp=$media/.made-clicks-1

make_clicks() {
  [ -e "$clicks_stamp" ] && return 0
  local se=$media/clicks/se
  rm -rf "$media/clicks"
  mkdir -p "$se"
  : >"$media/clicks/se_list.txt"
  for i in 0 1 2 3 4; do
    local kind=mp3
    ((i % 2)) && kind=ogg
    local options=()
    [ "$kind" = mp3 ] && options=(-C 128)
    sox -R -D -n -r 44100 -c 2 "${options[@]}" "$se/quiet_$i.$kind" trim 0 170
    echo "quiet_$i.$kind" >>"$media/clicks/se_list.txt"
  done
  for i in $(seq 0 14); do
    sox -R -D -n -r 48000 -c 2 -b 16 "$se/click_$i.wav" synth 0.02 square 500 gain -3 pad 0 1.98
    echo "click_$i.wav" >>"$media/clicks/se_list.txt"
  done
  for _ in $(seq 100); do echo no_sound; done >>"$media/clicks/se_list.txt"
  touch "$clicks_stamp"
}

make_songs() {
  [ -e "$songs_stamp" ] && return 0
  local se=$media/songs/se
  rm -rf "$media/songs"
  mkdir -p "$se"
  for i in $(seq 0 5); do
    local f=$((180 + i * 37))
    sox -R -D -n -r 44100 -c 2 -C 128 "$se/song_mp3_$i.mp3" synth 170 sine "$f" pinknoise \
      gain -9 &
    sox -R -D -n -r 44100 -c 2 "$se/song_ogg_$i.ogg" synth 170 sine "$f" pinknoise gain -9 &
    wait
  done
  : >"$media/songs/se_list.txt"
  for i in $(seq 0 59); do
    local source=$((i % 6))
    if ((i >= 6)); then
      cp "$se/song_mp3_$source.mp3" "$se/song_mp3_$i.mp3"
      cp "$se/song_ogg_$source.ogg" "$se/song_ogg_$i.ogg"
    fi
    printf 'song_mp3_%d.mp3\nsong_ogg_%d.ogg\n' "$i" "$i" >>"$media/songs/se_list.txt"
  done
  touch "$songs_stamp"
}

stamp=$media/.made-2
if [ -e "$stamp" ]; then
  make_songs
  make_clicks
  exit 0
fi
mkdir -p "$media/board/se" "$media/empty_board/se" "$media/long"

one_board_sound() {
  local kind=$1 i=$2 dir=$3
  local f=$((220 + i * 17))
  case $kind in
    wav) sox -R -D -n -r 48000 -c 2 -b 16 "$dir/wav_$i.wav" synth 5 sine "$f" pinknoise gain -9 ;;
    ogg) sox -R -D -n -r 44100 -c 2 "$dir/ogg_$i.ogg" synth 5 sine "$f" pinknoise gain -9 ;;
    mp3) sox -R -D -n -r 44100 -c 2 -C 128 "$dir/mp3_$i.mp3" synth 5 sine "$f" pinknoise gain -9 ;;
  esac
}
export -f one_board_sound
export BOARD_SE=$media/board/se
for i in $(seq 0 39); do for kind in wav ogg mp3; do echo "$kind $i"; done; done |
  xargs -P 2 -n 2 bash -c 'one_board_sound "$0" "$1" "$BOARD_SE"'
: >"$media/board/se_list.txt"
for i in $(seq 0 39); do
  printf 'wav_%d.wav\nogg_%d.ogg\nmp3_%d.mp3\n' "$i" "$i" "$i" >>"$media/board/se_list.txt"
done
for _ in $(seq 120); do echo no_sound; done >"$media/empty_board/se_list.txt"
for i in $(seq 0 7); do cp "$media/board/se/wav_$i.wav" "$media/long/short_$i.wav"; done

long=$media/long
sine=(synth 3600 sine 997 gain -6)
sox -R -D -n -r 48000 -c 2 -b 16 "$long/long.wav" "${sine[@]}" &
sox -R -D -n -r 44100 -c 2 "$long/long.ogg" "${sine[@]}" &
wait
sox -R -D -n -r 44100 -c 2 -C 128 "$long/long.mp3" "${sine[@]}" &
sox -R -D -n -r 48000 -c 2 -b 16 -t wav - "${sine[@]}" 2>/dev/null |
  opusenc --quiet --bitrate 64 - "$long/long.opus" &
wait
touch "$stamp"
make_songs
make_clicks

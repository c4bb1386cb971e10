#!/usr/bin/env bash
# Runs a Windows program under Wine in a Wine prefix of its own, made on
# first use; the program's exit code is this script's.
#   wine_run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
# The build's CMAKE_CROSSCOMPILING_EMULATOR, so ctest runs the Windows
# tests through it.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialog: the board needs neither. No debugger
# on a crash either: the program ends at once with the fault as its exit
# code, which the tests see.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
if [ ! -e "$prefix/.ready" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -e "$prefix/.ready" ]; then
      wineboot --init >/dev/null 2>&1
      # The board asks GDI for "ＭＳ ゴシック"; under Wine it is IPA Gothic
      # (fonts-ipafont-gothic), as on a Windows machine it is the real face.
      reg=$(mktemp)
      printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"ＭＳ ゴシック"="IPAGothic"\r\n"MS Gothic"="IPAGothic"\r\n' |
        iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$reg"
      wine regedit /S "Z:$reg" >/dev/null 2>&1
      rm -f "$reg"
      wineserver --wait
      touch "$prefix/.ready"
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"

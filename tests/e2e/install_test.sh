#!/usr/bin/env bash
# The installed layout, and plantlink started from the installed program folder.
#   install_test.sh <build folder>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAILED: $*"; exit 1; }
for f in brennik pkzip25 plantlink getpk.url grab.wav drop.wav alarm.wav goodbye.wav \
         BRK000.dat BRK001.dat BRK002.dat BRK003.dat BRK004.dat BRK005.dat BRK006.dat \
         BRK007.dat BRK009.dat; do
  [ -e "$prefix/lib/brennik/$f" ] || fail "lib/brennik/$f is not installed"
done
[ -L "$prefix/bin/brennik" ] || fail "bin/brennik is no link"
[ "$(readlink -f "$prefix/bin/brennik")" = "$prefix/lib/brennik/brennik" ] || fail "bin/brennik points elsewhere"
grep -q '^Exec=brennik$' "$prefix/share/applications/brennik.desktop" || fail "no desktop entry"
[ -f "$prefix/share/icons/hicolor/32x32/apps/brennik.png" ] || fail "no icon"

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME/Desktop" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=offscreen "$prefix/lib/brennik/plantlink"
link="$HOME/Desktop/Brennik.lnk"
[ -L "$link" ] || fail "no Brennik.lnk on the desktop"
[ "$(readlink -f "$link")" = "$prefix/lib/brennik/brennik" ] || fail "the shortcut points elsewhere"
[ -x "$link" ] || fail "the shortcut does not open a program"
[ -z "$(ls -A "$XDG_CONFIG_HOME/brennik/Recent")" ] || fail "the Recent folder keeps a shortcut"
echo "installed layout and desktop shortcut: fine"

#!/usr/bin/env bash
# The Debian package: built from the build folder, unpacked into a scratch root, its layout,
# its declared dependencies and its desktop entry checked, and its plantlink run from there.
#   package_test.sh <build folder>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null) || fail "cpack made no package"
deb=$(ls "$work"/out/brennik_*.deb)
root="$work/root"
dpkg-deb -x "$deb" "$root"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6multimedia6 libzip4 libssl3; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library"
done
for f in brennik pkzip25 plantlink getpk.url goodbye.wav BRK000.dat BRK009.dat; do
  [ -e "$root/usr/lib/brennik/$f" ] || fail "usr/lib/brennik/$f is not in the package"
done
[ "$(readlink "$root/usr/bin/brennik")" = "../lib/brennik/brennik" ] || fail "usr/bin/brennik is no link into the program folder"
desktop-file-validate "$root/usr/share/applications/brennik.desktop" || fail "the desktop entry is not valid"
[ -f "$root/usr/share/icons/hicolor/32x32/apps/brennik.png" ] || fail "no icon"

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME/Desktop" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=offscreen "$root/usr/lib/brennik/plantlink"
link="$HOME/Desktop/Brennik.lnk"
[ -L "$link" ] || fail "no Brennik.lnk on the desktop"
[ "$(readlink -f "$link")" = "$root/usr/lib/brennik/brennik" ] || fail "the shortcut points elsewhere"
echo "package layout, dependencies, desktop entry and shortcut: fine"

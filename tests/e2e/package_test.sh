#!/usr/bin/env bash
# The Debian package: built from the build folder, unpacked into a scratch root, its layout,
# its declared dependencies and its desktop entry checked, and its plantlink run from there.
#   package_test.sh <build folder>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/layout_checks.sh"

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null) || fail "cpack made no package"
deb=$(ls "$work"/out/brennik_*.deb)
root="$work/root"
dpkg-deb -x "$deb" "$root"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6multimedia6 libisal2 libssl3; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library"
done
check_program_folder "$root/usr"
desktop-file-validate "$root/usr/share/applications/brennik.desktop" || fail "the desktop entry is not valid"
check_plantlink "$root/usr" "$work"
echo "package layout, dependencies, desktop entry and shortcut: fine"

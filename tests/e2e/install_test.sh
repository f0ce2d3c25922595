#!/usr/bin/env bash
# The installed layout, and plantlink started from the installed program folder.
#   install_test.sh <build folder>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/layout_checks.sh"

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
check_program_folder "$prefix"
grep -q '^Exec=brennik %f$' "$prefix/share/applications/brennik.desktop" || fail "no desktop entry that takes a file"
[ -f "$prefix/share/mime/packages/brennik.xml" ] || fail "no safe file type"
check_plantlink "$prefix" "$work"
echo "installed layout and desktop shortcut: fine"

#!/usr/bin/env bash
# The Debian package: built from the build folder, checked by lintian, unpacked into a scratch
# root, its layout, declared dependencies, desktop entry, icons, manual pages and AppStream data
# checked, its plantlink run from there, and a first start that changes none of its files.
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
# One home page: the package's, the help's download address, the copyright file's and AppStream's.
homepage=$(dpkg-deb -f "$deb" Homepage)
grep -qx "URL=$homepage" "$root/usr/lib/brennik/getpk.url" ||
  fail "getpk.url does not hold the home page $homepage: $(cat "$root/usr/lib/brennik/getpk.url")"
grep -qx "Source: $homepage" "$root/usr/share/doc/brennik/copyright" ||
  fail "the copyright file names another home page than $homepage"
grep -q "<url type=\"homepage\">$homepage</url>" "$root/usr/share/metainfo/org.brennik.Brennik.metainfo.xml" ||
  fail "the AppStream data names another home page than $homepage"
desktop-file-validate "$root/usr/share/applications/brennik.desktop" || fail "the desktop entry is not valid"

# The safe file type: the desktop entry takes a file and names the type; the type's database,
# made from the package's own description, gives a .SAFE of any letter case that type and its
# icon, in every size and scalable.
grep -qx 'Exec=brennik %f' "$root/usr/share/applications/brennik.desktop" ||
  fail "the desktop entry takes no file"
grep -qx 'MimeType=application/x-brennik-safe;' "$root/usr/share/applications/brennik.desktop" ||
  fail "the desktop entry names no type"
mkdir -p "$work/mime/packages"
cp "$root/usr/share/mime/packages/brennik.xml" "$work/mime/packages/" ||
  fail "the package holds no type description"
update-mime-database "$work/mime" >/dev/null 2>&1 || fail "the type description does not build"
# What a file manager then sees (gio reads the database of XDG_DATA_HOME): the type, whatever
# the letter case of the ending.
for name in "report"$'\xC2\xB7'"doc.SAFE" "photo"$'\xC2\xB7'"jpg.safe" "x"$'\xC2\xB7'"y.Safe"; do
  printf 'PK' >"$work/$name"
  type=$(XDG_DATA_HOME="$work" XDG_DATA_DIRS=/nonexistent gio info -a standard::content-type "$work/$name" |
    sed -n 's/.*standard::content-type: //p')
  [ "$type" = "application/x-brennik-safe" ] || fail "$name is of type $type"
done
grep -q "application/x-brennik-safe:application-x-brennik-safe" "$work/mime/icons" 2>/dev/null ||
  grep -q "application-x-brennik-safe" "$work/mime/generic-icons" 2>/dev/null ||
  grep -q '<icon name="application-x-brennik-safe"/>' "$root/usr/share/mime/packages/brennik.xml" ||
  fail "the type names no icon"
for size in 16 22 24 32 48 64 128 256; do
  [ -f "$root/usr/share/icons/hicolor/${size}x${size}/mimetypes/application-x-brennik-safe.png" ] ||
    fail "no ${size}px icon for the safe file type"
done
[ -f "$root/usr/share/icons/hicolor/scalable/mimetypes/application-x-brennik-safe.svg" ] ||
  fail "no scalable icon for the safe file type"
grep -q '<mediatype>application/x-brennik-safe</mediatype>' \
  "$root/usr/share/metainfo/org.brennik.Brennik.metainfo.xml" || fail "the AppStream data names no type"

lintian --fail-on error,warning "$deb" >"$work/lintian.out" 2>&1 ||
  fail "lintian finds errors or warnings: $(grep -E '^[EW]:' "$work/lintian.out")"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.brennik.Brennik.metainfo.xml" ||
  fail "the AppStream data is not valid"
for size in 16 22 24 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/brennik.png"
  [ "$(identify -format %wx%h "$icon" 2>/dev/null)" = "${size}x${size}" ] ||
    fail "no ${size}x${size} icon"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/brennik.svg" ] || fail "no scalable icon"
for page in brennik pkzip25 plantlink; do
  [ -f "$root/usr/share/man/man1/$page.1.gz" ] || fail "no manual page for $page"
done
# The manual page names every exit code that the archiver itself names.
codes=$(XDG_RUNTIME_DIR="$work/run" "$root/usr/lib/brennik/pkzip25" --help 2>&1 |
  awk '/^ +[0-9]+ / {print $1}') || true
[ -n "$codes" ] || fail "pkzip25 --help names no exit code"
for code in $codes; do
  zcat "$root/usr/share/man/man1/pkzip25.1.gz" | grep -qx "\.B $code" ||
    fail "the pkzip25 manual page leaves out exit code $code"
done

check_plantlink "$root/usr" "$work"

# A first start, as whoever runs the tests (root on CI), leaves every file of the package as it
# was: not even its mode or its change time moves.
snapshot() { find "$root" -printf '%p %m %T@ %C@\n' | sort; }
snapshot >"$work/before"
export HOME="$work/first/home" XDG_CONFIG_HOME="$work/first/config" XDG_RUNTIME_DIR="$work/first/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=offscreen "$root/usr/lib/brennik/brennik" >"$work/first.log" 2>&1 &
first=$!
for _ in $(seq 100); do
  grep -q '^PATH=' "$XDG_CONFIG_HOME/brennik/Brennik.ini" 2>/dev/null && break
  sleep 0.1
done
kill "$first" 2>/dev/null || true
wait "$first" 2>/dev/null || true
grep -q '^PATH=' "$XDG_CONFIG_HOME/brennik/Brennik.ini" || fail "the first start did not run"
snapshot | diff "$work/before" - || fail "the first start changed files of the package"
echo "package lintian-clean, layout, dependencies, desktop entry, icons, manual pages, AppStream data, shortcut and first start: fine"

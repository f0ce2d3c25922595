#!/usr/bin/env bash
# The Legal help page names every library that the three programs link, and links each that
# it names: read from the programs' own dynamic sections, not from the build's wishes.
#   legal_page_test.sh <program folder>
set -euo pipefail
program=$1
page="$program/BRK007.dat"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The name the page gives a library that a program needs; "" for the C and C++ runtime, the
# system's OpenGL dispatch that Qt's builds may name, and a sanitizer build's runtime.
name_on_the_page() {
  case "$1" in
    libQt6*) echo "Qt 6" ;;
    libcrypto.so*) echo "OpenSSL" ;;
    libisal.so*) echo "ISA-L" ;;
    libdeflate.so*) echo "libdeflate" ;;
    libz.so*) echo "zlib" ;;
    libc.so* | libm.so* | libstdc++.so* | libgcc_s.so* | ld-linux*) echo "" ;;
    libGL.so* | libGLX.so* | libOpenGL.so* | libEGL.so*) echo "" ;;
    libasan.so* | libubsan.so* | libtsan.so*) echo "" ;;
    *) echo "unknown:$1" ;;
  esac
}

linked=()
for binary in brennik pkzip25 plantlink; do
  for library in $(readelf -d "$program/$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    name=$(name_on_the_page "$library")
    [ -n "$name" ] || continue
    [[ $name == unknown:* ]] && { fail "$binary links ${name#unknown:}, which this test does not know"; continue; }
    linked+=("$name")
    grep -q "^  $name" "$page" || fail "$binary links $library, which the Legal page does not name"
  done
done
# What the page says the program uses, each linked by one of the programs.
while IFS= read -r line; do
  for name in "Qt 6" OpenSSL ISA-L libdeflate zlib; do
    [[ $line == "  $name"* ]] || continue
    printf '%s\n' "${linked[@]}" | grep -qx "$name" || fail "the Legal page names $name, which no program links"
  done
done < <(sed -n '/^LIBRARIES/,/^The tests use/p' "$page")
[ "$failures" -eq 0 ] || exit 1
echo "the Legal page names the libraries the programs link: $(printf '%s\n' "${linked[@]}" | sort -u | paste -sd, -)"

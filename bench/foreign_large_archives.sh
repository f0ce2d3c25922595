#!/usr/bin/env bash
# An entry past 4 GiB in the AES ZIP files of other programs: 7-Zip (-mx1) and libzip write a
# file of 4 GiB + 1 of this machine's text, and pkzip25 extracts each; the times and whether the
# bytes came back. Too slow for the test run; its figures go in the README.
#   bash bench/foreign_large_archives.sh <program folder> <libzip writer> [work folder]
set -euo pipefail
program=$(cd "$1" && pwd)
writer=$(realpath "$2")
work=$(mktemp -d "${3:-/tmp}/brennik-large.XXXXXX")
trap 'rm -rf "$work"' EXIT
password='open sesame'
size=$(((4 << 30) + 1))

find /usr/include -name '*.h' -type f | sort | xargs cat >"$work/text" 2>/dev/null || true
{ while cat "$work/text"; do :; done; } 2>/dev/null | head -c "$size" >"$work/big.doc" || true
rm "$work/text"
touch -d '2021-06-15 10:20:31' "$work/big.doc"
mkdir "$work/out"

seconds() { local start=$1; echo "$(($(date +%s%N) - start))" | awk '{ printf "%.1f", $1 / 1e9 }'; }
for tool in 7z-mx1 libzip; do
  start=$(date +%s%N)
  if [ "$tool" = libzip ]; then
    (cd "$work" && "$writer" "$work/big.ZIP" big.doc big.doc "$password")
  else
    (cd "$work" && 7z a -tzip -mem=AES256 -mx1 "-p$password" "$work/big.ZIP" big.doc >/dev/null)
  fi
  packed=$(seconds "$start")
  start=$(date +%s%N)
  (cd "$work/out" && printf %s "$password" | "$program/pkzip25" -extract -PASSWORD-FD=0 "$work/big.ZIP")
  extracted=$(seconds "$start")
  same=changed
  cmp -s "$work/big.doc" "$work/out/big.doc" && same="byte for byte"
  echo "$tool: wrote $(stat -c %s "$work/big.ZIP") bytes in $packed s; pkzip25 extracted it in $extracted s, $same"
  rm -f "$work/big.ZIP" "$work/out/big.doc"
done

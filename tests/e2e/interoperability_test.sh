#!/usr/bin/env bash
# The AES ZIP files of other programs, written here by the programs themselves: 7-Zip (-mx1 and
# -mx5), bsdtar (AES-256 and AES-128, with and without its zip64 option), libzip and zip.js
# (with and without Zip64), of text, of random bytes and of the two in turn, of sizes around the
# archiver's limits.
# Each that holds a deflated AES entry comes back byte for byte with its time; each other kind
# is refused with the reason its documentation gives. Then each archive of ours is read back by
# 7-Zip and bsdtar.
#   interoperability_test.sh <program folder> <libzip writer> <folder for npm packages>
set -euo pipefail
program=$(cd "$1" && pwd)
libzip_writer=$(realpath "$2")
mkdir -p "$3"
packages=$(cd "$3" && pwd)
archiver="$program/pkzip25"
password='open sesame'
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

for tool in 7z bsdtar; do
  command -v "$tool" >/dev/null || { echo "FAILED: no $tool (scripts/install-deps.sh)"; exit 1; }
done
work=$(mktemp -d /tmp/brennik-interop.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/out"

# zip.js, from the npm registry, once; its rows are skipped where the registry cannot be reached.
zipjs=""
if command -v node >/dev/null && command -v npm >/dev/null; then
  if [ -f "$packages/node_modules/@zip.js/zip.js/package.json" ] ||
    timeout 120 npm install --silent --no-audit --no-fund --prefix "$packages" @zip.js/zip.js@2.25.1 >/dev/null 2>&1; then
    zipjs="$packages/zipjs_writer.mjs"
    cat >"$zipjs" <<'EOF'
import { ZipWriter, Uint8ArrayReader, Uint8ArrayWriter, configure } from "@zip.js/zip.js";
import { readFileSync, writeFileSync, statSync } from "node:fs";
configure({ useWebWorkers: false });
const [, , archive, file, name, password, zip64] = process.argv;
const writer = new ZipWriter(new Uint8ArrayWriter(),
  { password, encryptionStrength: 3, zip64: zip64 === "zip64", level: 6 });
await writer.add(name, new Uint8ArrayReader(new Uint8Array(readFileSync(file))),
  { lastModDate: statSync(file).mtime });
writeFileSync(archive, await writer.close());
EOF
  fi
fi
[ -n "$zipjs" ] || echo "SKIPPED zip.js: neither node nor the npm registry is at hand"

# Text of this machine (its C headers) and random bytes, each file timed to an odd second.
find /usr/include -name '*.h' -type f | sort | xargs cat >"$work/text" 2>/dev/null || true
make_input() {  # kind size path
  case $1 in
    text) head -c "$2" "$work/text" >"$3" ;;
    random) head -c "$2" /dev/urandom >"$3" ;;
    # Text and random bytes in turn, 100 KiB and 200 KiB: pieces of stored and deflated runs.
    mixed)
      (set +o pipefail
       while :; do head -c 102400 "$work/text"; head -c 204800 /dev/urandom; done | head -c "$2") >"$3" ;;
  esac
  touch -d '2021-06-15 10:20:31' "$3"
}

# Writes the archive of one writer: <stem>.ZIP holding <stem>.doc, as a lock names them.
write_with() {  # writer stem
  local writer=$1 stem=$2
  case $writer in
    7z-mx1 | 7z-mx5)
      7z a -tzip -mem=AES256 "-${writer#7z-}" "-p$password" "$work/$stem.ZIP" "$stem.doc" >/dev/null ;;
    bsdtar-aes256 | bsdtar-aes128)
      bsdtar --format zip --options "zip:encryption=${writer#bsdtar-}" --passphrase "$password" \
        -cf "$work/$stem.ZIP" "$stem.doc" ;;
    bsdtar-aes256-zip64 | bsdtar-aes128-zip64)
      local cipher=${writer#bsdtar-}
      bsdtar --format zip --options "zip:encryption=${cipher%-zip64},zip:zip64" \
        --passphrase "$password" -cf "$work/$stem.ZIP" "$stem.doc" ;;
    libzip) "$libzip_writer" "$work/$stem.ZIP" "$stem.doc" "$stem.doc" "$password" ;;
    zipjs | zipjs-zip64)
      node "$zipjs" "$work/$stem.ZIP" "$stem.doc" "$stem.doc" \
        "$password" "${writer#zipjs-}" ;;
  esac
}

# What the archive holds, by 7-Zip's listing: deflated, stored or not enciphered at all.
kind_of() {
  case $(7z l -slt "-p$password" "$1" | sed -n 's/^Method = //p') in
    AES-*Deflate) echo deflated ;;
    AES-*Store) echo stored ;;
    *) echo plain ;;
  esac
}

# Whether the time a file came back with is the one it was packed with: exactly, where the
# writer keeps exact times; to the 2 seconds of the DOS field where that is all it keeps.
same_time() {  # writer extracted original
  local got want
  got=$(stat -c %Y "$2") want=$(stat -c %Y "$3")
  if [ "$1" = libzip ]; then [ $((want - got)) -ge 0 ] && [ $((want - got)) -lt 2 ]; else [ "$got" = "$want" ]; fi
}

writers=(7z-mx1 7z-mx5 bsdtar-aes256 bsdtar-aes128 bsdtar-aes256-zip64 bsdtar-aes128-zip64 libzip)
[ -n "$zipjs" ] && writers+=(zipjs zipjs-zip64)
sizes=(0 1 100 65535 65536 1048577 4194305 17825792)
declare -A tally=()
for kind in text random mixed; do
  for size in "${sizes[@]}"; do
    stem="$kind$size"
    make_input "$kind" "$size" "$work/in/$stem.doc"
    for writer in "${writers[@]}"; do
      rm -f "$work/$stem.ZIP" "$work/out/"*
      (cd "$work/in" && write_with "$writer" "$stem") || { fail "$writer could not write $stem"; continue; }
      holds=$(kind_of "$work/$stem.ZIP")
      code=0
      (cd "$work/out" && printf %s "$password" |
        "$archiver" -extract -PASSWORD-FD=0 "$work/$stem.ZIP" 2>"$work/said") || code=$?
      case $holds in
        deflated)
          if [ "$code" -ne 0 ]; then
            fail "$writer, $stem: exit $code: $(cat "$work/said")"
          elif ! cmp -s "$work/out/$stem.doc" "$work/in/$stem.doc"; then
            fail "$writer, $stem: came back changed"
          elif ! same_time "$writer" "$work/out/$stem.doc" "$work/in/$stem.doc"; then
            fail "$writer, $stem: came back with the time $(stat -c %y "$work/out/$stem.doc")"
          fi ;;
        stored)
          [ "$code" -eq 9 ] && grep -q 'stored, not deflated' "$work/said" ||
            fail "$writer, $stem (stored): exit $code: $(cat "$work/said")" ;;
        plain)
          [ "$code" -eq 9 ] && grep -q 'not AES-enciphered' "$work/said" ||
            fail "$writer, $stem (not enciphered): exit $code: $(cat "$work/said")" ;;
      esac
      [ "$holds" = deflated ] || [ -z "$(ls -A "$work/out")" ] ||
        fail "$writer, $stem: the refusal left $(ls -A "$work/out")"
      tally[$writer $holds]=$((${tally[$writer $holds]:-0} + 1))
    done

    # Ours, read by the others.
    rm -f "$work/$stem.ZIP" "$work/out/"*
    (cd "$work/in" && printf %s "$password" |
      "$archiver" -add -PASSWORD-FD=0 "$work/$stem" "$work/in/$stem.doc") ||
      { fail "pkzip25 could not add $stem"; continue; }
    7z x -y "-p$password" "-o$work/out" "$work/$stem.ZIP" >/dev/null &&
      cmp -s "$work/out/$stem.doc" "$work/in/$stem.doc" || fail "7-Zip did not read our $stem back"
    rm -f "$work/out/"*
    (cd "$work/out" && bsdtar -xf "$work/$stem.ZIP" --passphrase "$password") &&
      cmp -s "$work/out/$stem.doc" "$work/in/$stem.doc" || fail "bsdtar did not read our $stem back"
    rm -f "$work/in/$stem.doc"
  done
done

for writer in "${writers[@]}"; do
  echo "  $writer: ${tally[$writer deflated]:-0} deflated came back whole, ${tally[$writer stored]:-0} stored and ${tally[$writer plain]:-0} not enciphered were refused as such"
done
echo "  7-Zip and bsdtar read back every archive of ours (${#sizes[@]} sizes of text, of random bytes and of the two in turn)"
[ "$failures" -eq 0 ] || exit 1
echo "the AES ZIP files of 7-Zip, bsdtar, libzip${zipjs:+ and zip.js} come back or are refused as documented"

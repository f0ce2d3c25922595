#!/usr/bin/env bash
# Add and extract of a 512 MiB compressible (text-like) file and a 512 MiB random file with our
# pkzip25, against what a user would pick instead, measured in the same run: wall time, output
# size and peak memory. Needs /usr/bin/time, 7z and gpg; age where it installs.
#
#   bash bench/archiver_bench.sh [build/dev/program]   (prints a Markdown table)
set -euo pipefail
program=${1:-build/dev/program}
program=$(cd "$program" && pwd)
size_mib=${BENCH_SIZE_MIB:-512}
work=$(mktemp -d /var/tmp/brennik-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME/data" "$work/run" && chmod 700 "$work/run"
cd "$HOME/data"

echo "Making the inputs ($size_mib MiB each) ..." >&2
python3 - "$size_mib" <<'PY'
import os, random, sys
size = int(sys.argv[1]) << 20
random.seed(7)
words = [''.join(random.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(random.randint(2, 10)))
         for _ in range(5000)]
with open('text.txt', 'w') as f:
    written = 0
    while written < size:
        line = ' '.join(random.choice(words) for _ in range(12)) + '\n'
        f.write(line)
        written += len(line)
    f.truncate(size)
with open('random.bin', 'wb') as f:
    for _ in range(size >> 20):
        f.write(os.urandom(1 << 20))
PY
sync

measure() {  # label, output file or "", command...
    local label=$1 output=$2
    shift 2
    sync
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/err" || {
        echo "| $label | failed: $(tail -1 "$work/err") | | |"; return; }
    read -r seconds kib < "$work/time"
    local bytes=""
    [ -n "$output" ] && bytes=$(stat -c %s "$output")
    printf '| %s | %s s | %s | %s MiB |\n' "$label" "$seconds" "${bytes:+$((bytes / 1048576)) MiB}" \
        "$((kib / 1024))"
}

have_age=0
command -v age >/dev/null 2>&1 && have_age=1
echo "Cores: $(nproc). File size: $size_mib MiB."
echo
echo "| run | wall time | output | peak memory |"
echo "|---|---|---|---|"
for input in text.txt random.bin; do
    stem=${input%.*}
    measure "cp + sync, $input" "$HOME/copy" bash -c "cp $input $HOME/copy && sync"
    rm -f "$HOME/copy"
    measure "pkzip25 add, $input" "$HOME/data/$stem·x.ZIP" \
        "$program/pkzip25" -add "-PASSWORD=benchwR8&" "C:\\data\\$stem·x" "C:\\data\\$input"
    mkdir -p "$work/out" && cd "$work/out"
    measure "pkzip25 extract, $input" "" \
        "$program/pkzip25" -extract "-PASSWORD=benchwR8&" "C:\\data\\$stem·x.ZIP"
    cd "$HOME/data" && rm -rf "$work/out"
    measure "7z a -tzip -mem=AES256, $input" "$work/7z.zip" \
        7z a -tzip -mem=AES256 -pbench "$work/7z.zip" "$input"
    mkdir -p "$work/out"
    measure "7z x, $input" "" 7z x -y -pbench -o"$work/out" "$work/7z.zip"
    rm -rf "$work/out" "$work/7z.zip"
    measure "7z a -tzip -mem=AES256 -mx1, $input" "$work/7z1.zip" \
        7z a -tzip -mem=AES256 -mx1 -pbench "$work/7z1.zip" "$input"
    rm -f "$work/7z1.zip"
    measure "gpg --symmetric, $input" "$work/g.gpg" \
        gpg --batch --yes --pinentry-mode loopback --passphrase bench --symmetric -o "$work/g.gpg" "$input"
    measure "gpg --decrypt, $input" "" \
        gpg --batch --yes --pinentry-mode loopback --passphrase bench -o "$work/g.out" -d "$work/g.gpg"
    rm -f "$work/g.gpg" "$work/g.out"
    if [ $have_age = 1 ]; then
        # age reads its passphrase from the terminal only; a key file stands in for it.
        rm -f "$work/key"
        age-keygen -o "$work/key" 2>/dev/null
        measure "age, $input" "$work/a.age" age -i "$work/key" -e -o "$work/a.age" "$input"
        measure "age -d, $input" "" age -d -i "$work/key" -o "$work/a.out" "$work/a.age"
        rm -f "$work/a.age" "$work/a.out"
    fi
    rm -f "$HOME/data/$stem·x.ZIP"
done

#!/usr/bin/env bash
# pkzip25 against what a user would pick instead, on inputs built from this machine's own files:
# text and source, shared objects, random bytes, and packages that are compressed already.
# Paired: each round runs every command once, in turn, every output flushed to the disk; the
# tables give the medians of the rounds (wall time, output size, peak memory) and the goals.
# Needs /usr/bin/time and 7z.
#
#   bash bench/archiver_bench.sh [program folder, default build/release/program]
#   BENCH_SIZE_MIB=512 BENCH_ROUNDS=5   input size and rounds
#   BENCH_BIG_GIB=4.2                   also a round trip of a file this large (text)
set -euo pipefail
program=${1:-build/release/program}
program=$(cd "$program" && pwd)
size_mib=${BENCH_SIZE_MIB:-512}
rounds=${BENCH_ROUNDS:-5}
work=$(mktemp -d /var/tmp/brennik-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME/data" "$work/run" "$work/results" && chmod 700 "$work/run"
cd "$HOME/data"

# Writes size MiB of the files that find lists (in a fixed order) to out, the list repeated
# where the machine has less.
build_from() {  # size in MiB, out, find arguments...
    local bytes=$(($1 << 20)) out=$2
    shift 2
    (
        set +o pipefail
        find "$@" -type f -size +0 -readable -print0 2>/dev/null | sort -z |
            xargs -0 cat 2>/dev/null | head -c "$bytes" > "$out"
    )
    [ -s "$out" ] || { echo "no files for $out" >&2; exit 1; }
    while [ "$(stat -c %s "$out")" -lt "$bytes" ]; do
        (set +o pipefail; cat "$out" "$out" | head -c "$bytes" > "$out.more")
        mv "$out.more" "$out"
    done
}

echo "Making the inputs ($size_mib MiB each) from this machine's files ..." >&2
build_from "$size_mib" text.txt /usr/include /usr/share/perl /usr/lib/python3 /usr/share/doc \
    \( -name '*.h' -o -name '*.hpp' -o -name '*.py' -o -name '*.pm' -o -name '*.pl' \
       -o -name '*.txt' -o -name '*.html' -o -name 'copyright' \)
build_from "$size_mib" binaries.bin /usr/lib/x86_64-linux-gnu /usr/bin -maxdepth 1 \
    \( -name '*.so*' -o -perm -u+x \)
head -c $((size_mib << 20)) /dev/urandom > random.bin
if compgen -G "/var/cache/apt/archives/*.deb" >/dev/null; then
    build_from "$size_mib" packages.deb /var/cache/apt/archives -name '*.deb'
else
    build_from "$size_mib" packages.deb /usr/share -name '*.gz'
fi
inputs=(text.txt binaries.bin random.bin packages.deb)
sync

# Runs a command once: appends "seconds peak-KiB output-bytes" to results/<key>.
measure() {  # key, output file or "", command...
    local key=$1 output=$2
    shift 2
    # What earlier runs wrote is on the disk, and the disk has had a moment to settle: a write
    # measured right after another one's flush measures the disk's catching up.
    sync
    sleep 1
    if ! /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/err"; then
        echo "$key failed: $(tail -1 "$work/err")" >&2
        exit 1
    fi
    local bytes=0
    [ -n "$output" ] && bytes=$(stat -c %s "$output")
    echo "$(cat "$work/time") $bytes" >> "$work/results/$key"
}

# The most threads pkzip25 ran at once in any run, sampled every 20 ms.
watch_threads() {
    while :; do
        for status in /proc/[0-9]*/status; do
            grep -q '^Name:.*pkzip25' "$status" 2>/dev/null || continue
            local n
            n=$(awk '/^Threads:/ {print $2}' "$status" 2>/dev/null || echo 0)
            [ "${n:-0}" -gt "$(cat "$work/threads")" ] && echo "$n" > "$work/threads"
        done
        sleep 0.02
    done
}
echo 0 > "$work/threads"
watch_threads & watcher=$!
trap 'kill $watcher 2>/dev/null; rm -rf "$work"' EXIT

for round in $(seq "$rounds"); do
    echo "Round $round of $rounds ..." >&2
    for input in "${inputs[@]}"; do
        stem=${input%.*}
        measure "cp_$stem" "$HOME/copy" bash -c "cp $input $HOME/copy && sync"
        rm -f "$HOME/copy"
        # Named as the unlock names it: the archive after the file's stem.
        measure "add_$stem" "$HOME/data/$stem.ZIP" \
            "$program/pkzip25" -add "-PASSWORD=benchwR8&" "C:\\data\\$stem" "C:\\data\\$input"
        mkdir -p "$work/out" && cd "$work/out"
        measure "extract_$stem" "" bash -c \
            "'$program/pkzip25' -extract '-PASSWORD=benchwR8&' 'C:\\data\\$stem.ZIP' && sync"
        cmp -s "$work/out/$input" "$HOME/data/$input" || { echo "$input came back changed" >&2; exit 1; }
        cd "$HOME/data" && rm -rf "$work/out" && mkdir -p "$work/out"
        measure "7z1_$stem" "$work/7z1.zip" \
            bash -c "7z a -tzip -mem=AES256 -mx1 -pbench '$work/7z1.zip' '$input' && sync"
        measure "7zx_$stem" "" bash -c "7z x -y -pbench -o'$work/out' '$work/7z1.zip' && sync"
        rm -rf "$work/out" "$work/7z1.zip" "$HOME/data/$stem.ZIP"
    done
done

median() {  # key, field (1 time, 2 KiB, 3 bytes)
    cut -d' ' -f"$2" "$work/results/$1" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}
row() {  # label, key
    local bytes
    bytes=$(median "$2" 3)
    printf '| %s | %s s | %s | %s MiB |\n' "$1" "$(median "$2" 1)" \
        "$([ "$bytes" -gt 0 ] && echo "$((bytes / 1048576)) MiB")" "$(($(median "$2" 2) / 1024))"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }

echo "Cores: $(nproc). Inputs of $size_mib MiB from this machine's files. Medians of $rounds paired rounds."
echo
echo "| run | wall time | output | peak memory |"
echo "|---|---|---|---|"
for input in "${inputs[@]}"; do
    stem=${input%.*}
    row "cp + sync, $stem" "cp_$stem"
    row "pkzip25 add, $stem" "add_$stem"
    row "7z a -tzip -mem=AES256 -mx1 + sync, $stem" "7z1_$stem"
    row "pkzip25 extract + sync, $stem" "extract_$stem"
    row "7z x + sync, $stem" "7zx_$stem"
done
echo
echo "| goal | measured |"
echo "|---|---|"
for stem in text binaries packages; do
    echo "| output, $stem ≤ 1.00 × 7z -mx1's | $(ratio "$(median "add_$stem" 3)" "$(median "7z1_$stem" 3)") × |"
done
for stem in text binaries; do
    echo "| add, $stem ≤ 0.25 × 7z -mx1's time | $(ratio "$(median "add_$stem" 1)" "$(median "7z1_$stem" 1)") × |"
done
echo "| add, random ≤ 1.2 × cp + sync | $(ratio "$(median add_random 1)" "$(median cp_random 1)") × |"
for input in "${inputs[@]}"; do
    stem=${input%.*}
    echo "| extract, $stem ≤ 1.2 × cp + sync | $(ratio "$(median "extract_$stem" 1)" "$(median "cp_$stem" 1)") × |"
done
peak=0
for key in "$work"/results/add_* "$work"/results/extract_*; do
    kib=$(median "$(basename "$key")" 2)
    [ "$kib" -gt "$peak" ] && peak=$kib
done
echo "| peak memory ≤ 64 MiB | $((peak / 1024)) MiB |"
threads=$(cat "$work/threads")
[ "$threads" -gt 0 ] || threads="none seen: the runs were too short to sample"
echo "| threads ≤ $(nproc) cores | $threads |"

if [ -n "${BENCH_BIG_GIB:-}" ]; then
    echo >&2 "Making a ${BENCH_BIG_GIB} GiB input ..."
    rm -f "${inputs[@]}"
    build_from "$(awk -v g="$BENCH_BIG_GIB" 'BEGIN {print int(g * 1024)}')" big.txt \
        /usr/include /usr/share/perl /usr/lib/python3 \( -name '*.h' -o -name '*.py' -o -name '*.pm' \)
    sync
    measure big_add "$HOME/data/big.ZIP" \
        "$program/pkzip25" -add "-PASSWORD=benchwR8&" "C:\\data\\big" "C:\\data\\big.txt"
    mkdir -p "$work/out" && cd "$work/out"
    measure big_extract "" "$program/pkzip25" -extract "-PASSWORD=benchwR8&" "C:\\data\\big.ZIP"
    same=$(cmp -s "$work/out/big.txt" "$HOME/data/big.txt" && echo "same bytes" || echo "DIFFERENT")
    7z t -pbenchwR8\& "$HOME/data/big.ZIP" >/dev/null 2>&1 && seven="7z t passes" || seven="7z t FAILS"
    echo
    echo "| ${BENCH_BIG_GIB} GiB round trip | wall time | output | peak memory |"
    echo "|---|---|---|---|"
    row "pkzip25 add" big_add
    row "pkzip25 extract ($same; $seven)" big_extract
fi

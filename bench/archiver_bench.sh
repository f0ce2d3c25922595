#!/usr/bin/env bash
# Add and extract of a compressible (text-like) file and a random file with our pkzip25 against
# what a user would pick instead, paired in one run: each round runs every command once, in
# turn, and the table gives the medians of the rounds (wall time, output size, peak memory)
# and the ratios the archiver is held to. Needs /usr/bin/time and 7z.
#
#   bash bench/archiver_bench.sh [program folder, default build/release/program]
#   BENCH_SIZE_MIB=512 BENCH_ROUNDS=5   input size and rounds
#   BENCH_BIG_GIB=4.2                   also a round trip of a file this large (text-like)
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

make_text() {  # size in MiB, file: words of a 5,000-word vocabulary, 12 to a line
    python3 - "$1" "$2" <<'PY'
import random, sys
size = int(float(sys.argv[1]) * (1 << 20))
random.seed(7)
words = [''.join(random.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(random.randint(2, 10)))
         for _ in range(5000)]
block = ''.join(' '.join(random.choice(words) for _ in range(12)) + '\n' for _ in range(200000))
block = block.encode()
with open(sys.argv[2], 'wb') as f:
    written = 0
    while written < size:
        # Each block is shuffled by lines so that no long repeat helps the compressor.
        lines = block.split(b'\n')
        random.shuffle(lines)
        piece = b'\n'.join(lines)[:size - written]
        f.write(piece)
        written += len(piece)
PY
}

echo "Making the inputs ($size_mib MiB each) ..." >&2
make_text "$size_mib" text.txt
head -c $((size_mib << 20)) /dev/urandom > random.bin
sync

# Runs a command once: appends "seconds peak-KiB output-bytes" to results/<key>.
measure() {  # key, output file or "", command...
    local key=$1 output=$2
    shift 2
    sync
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
    for input in text.txt random.bin; do
        stem=${input%.*}
        measure "cp_$stem" "$HOME/copy" bash -c "cp $input $HOME/copy && sync"
        rm -f "$HOME/copy"
        measure "add_$stem" "$HOME/data/$stem·x.ZIP" \
            "$program/pkzip25" -add "-PASSWORD=benchwR8&" "C:\\data\\$stem·x" "C:\\data\\$input"
        measure "7z1_$stem" "$work/7z1.zip" \
            7z a -tzip -mem=AES256 -mx1 -pbench "$work/7z1.zip" "$input"
        mkdir -p "$work/out" && cd "$work/out"
        measure "extract_$stem" "" bash -c \
            "'$program/pkzip25' -extract '-PASSWORD=benchwR8&' 'C:\\data\\$stem·x.ZIP' && sync"
        cd "$HOME/data" && rm -rf "$work/out" && mkdir -p "$work/out"
        measure "7zx_$stem" "" bash -c "7z x -y -pbench -o'$work/out' '$work/7z1.zip' && sync"
        rm -rf "$work/out" "$work/7z1.zip" "$HOME/data/$stem·x.ZIP"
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
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

echo "Cores: $(nproc). File size: $size_mib MiB. Medians of $rounds paired rounds."
echo
echo "| run | wall time | output | peak memory |"
echo "|---|---|---|---|"
for stem in text random; do
    row "cp + sync, $stem" "cp_$stem"
    row "pkzip25 add, $stem" "add_$stem"
    row "7z a -tzip -mem=AES256 -mx1, $stem" "7z1_$stem"
    row "pkzip25 extract + sync, $stem" "extract_$stem"
    row "7z x + sync, $stem" "7zx_$stem"
done
echo
echo "| goal | measured |"
echo "|---|---|"
echo "| add text ≤ 0.25 × 7z -mx1 | $(ratio "$(median add_text 1)" "$(median 7z1_text 1)") × |"
echo "| add text output ≤ 1.05 × 7z -mx1's | $(ratio "$(median add_text 3)" "$(median 7z1_text 3)") × |"
echo "| add random ≤ 2 × cp + sync | $(ratio "$(median add_random 1)" "$(median cp_random 1)") × |"
echo "| extract text ≤ 0.5 × 7z x | $(ratio "$(median extract_text 1)" "$(median 7zx_text 1)") × |"
echo "| extract random ≤ 2 × cp + sync | $(ratio "$(median extract_random 1)" "$(median cp_random 1)") × |"
threads=$(cat "$work/threads")
[ "$threads" -gt 0 ] || threads="none seen: the runs were too short to sample"
echo "| threads ≤ $(nproc) cores | $threads |"

if [ -n "${BENCH_BIG_GIB:-}" ]; then
    echo >&2 "Making a ${BENCH_BIG_GIB} GiB input ..."
    rm -f text.txt random.bin
    make_text "$(awk -v g="$BENCH_BIG_GIB" 'BEGIN {print g * 1024}')" big.txt
    sync
    measure big_add "$HOME/data/big·txt.ZIP" \
        "$program/pkzip25" -add "-PASSWORD=benchwR8&" "C:\\data\\big·txt" "C:\\data\\big.txt"
    mkdir -p "$work/out" && cd "$work/out"
    measure big_extract "" "$program/pkzip25" -extract "-PASSWORD=benchwR8&" "C:\\data\\big·txt.ZIP"
    same=$(cmp -s "$work/out/big.txt" "$HOME/data/big.txt" && echo "same bytes" || echo "DIFFERENT")
    7z t -pbenchwR8\& "$HOME/data/big·txt.ZIP" >/dev/null 2>&1 && seven="7z t passes" || seven="7z t FAILS"
    echo
    echo "| ${BENCH_BIG_GIB} GiB round trip | wall time | output | peak memory |"
    echo "|---|---|---|---|"
    row "pkzip25 add" big_add
    row "pkzip25 extract ($same; $seven)" big_extract
fi

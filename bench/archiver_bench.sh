#!/usr/bin/env bash
# pkzip25 against what a user would pick instead, on inputs built from this machine's own files:
# text and source, shared objects, random bytes, packages that are compressed already, a SQLite
# database, a tar of the documentation (text with compressed manual pages inside) and a sparse
# disk image. Paired: each round runs every command once, in turn, every output flushed to the
# disk; the tables give the medians of the rounds (wall time, output size, peak memory) and the
# goals, for each number of cores the runs are pinned to. Each add and extract is set against its
# floor: the larger of writing its output anew with a flush, one HMAC-SHA1 pass over the archive
# on one core, and the compute floor (libdeflate's level 6 over the input, or ISA-L's inflate
# of it, in pieces of 1 MiB on one core, divided by the cores: bench/compute_floor_bench).
# Needs /usr/bin/time, taskset, openssl, python3 and 7z, and the build's bench folder beside the
# program folder.
#
#   bash bench/archiver_bench.sh [program folder, default build/release/program]
#   BENCH_SIZE_MIB=512 BENCH_ROUNDS=5   input size and rounds
#   BENCH_CORES="2 4 15"                the core counts (default 2, 4 and all this machine has)
#   BENCH_BIG_GIB=4.2                   also a round trip of a file this large (text)
set -euo pipefail
program=${1:-build/release/program}
program=$(cd "$program" && pwd)
floor_bench="$program/../bench/compute_floor_bench"
[ -x "$floor_bench" ] || { echo "no $floor_bench: build the bench folder first" >&2; exit 1; }
size_mib=${BENCH_SIZE_MIB:-512}
rounds=${BENCH_ROUNDS:-5}
all=$(nproc)
read -r -a core_counts <<< "${BENCH_CORES:-2 4 $all}"
work=$(mktemp -d /var/tmp/brennik-bench-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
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
# A disk image: a third of it binaries, then a third of holes with 64 KiB of binaries at the
# start of each MiB, then binaries again to its last sixth.
truncate -s $((size_mib << 20)) disk.img
dd if=binaries.bin of=disk.img bs=1M count=$((size_mib / 3)) conv=notrunc status=none
for ((mib = size_mib / 3; mib < size_mib * 2 / 3; mib++)); do
    dd if=binaries.bin of=disk.img bs=64K skip=$((mib * 16)) seek=$((mib * 16)) count=1 \
        conv=notrunc status=none
done
dd if=binaries.bin of=disk.img bs=1M skip=$((size_mib / 3)) seek=$((size_mib * 2 / 3)) \
    count=$((size_mib / 6)) conv=notrunc status=none
# A tar of the documentation, repeated where the machine has less.
(set +o pipefail; tar cf - /usr/share/doc /usr/share/man 2>/dev/null | head -c $((size_mib << 20)) > docs.tar)
while [ "$(stat -c %s docs.tar)" -lt $((size_mib << 20)) ]; do
    (set +o pipefail; cat docs.tar docs.tar | head -c $((size_mib << 20)) > docs.more)
    mv docs.more docs.tar
done
# A SQLite database of the text's lines, with an index, about as large as the others.
python3 - "$size_mib" <<'PY'
import os, sqlite3, sys
limit = int(sys.argv[1]) << 20
db = sqlite3.connect("database.db")
db.execute("create table lines (id integer primary key, file integer, number integer, body text)")
db.execute("create index by_body on lines (body)")
with open("text.txt", "rb") as text:
    number = 0
    while os.path.getsize("database.db") < limit:
        rows = []
        chunk = text.readlines(1 << 20)
        if not chunk:
            text.seek(0)
            continue
        for raw in chunk:
            number += 1
            rows.append((number // 1000, number, raw.decode("latin-1").rstrip("\n")))
        db.executemany("insert into lines (file, number, body) values (?, ?, ?)", rows)
        db.commit()
db.close()
PY
inputs=(text.txt binaries.bin random.bin packages.deb database.db docs.tar disk.img)
sync
echo "The compute floors, on one core ..." >&2
for input in "${inputs[@]}"; do
    taskset -c 0 "$floor_bench" "$input" > "$work/floor_${input%.*}"
done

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
            [ "${n:-0}" -gt "$(cat "$work/threads.$cores")" ] && echo "$n" > "$work/threads.$cores"
        done
        sleep 0.02
    done
}

for cores in "${core_counts[@]}"; do
    pin=(taskset -c "0-$((cores - 1))")
    echo 0 > "$work/threads.$cores"
    watch_threads & watcher=$!
    for round in $(seq "$rounds"); do
        echo "$cores cores, round $round of $rounds ..." >&2
        for input in "${inputs[@]}"; do
            stem=${input%.*}
            k="${cores}_$stem"
            # What the extract writes, written anew with a flush.
            measure "cp_$k" "$HOME/copy" "${pin[@]}" bash -c "cp $input $HOME/copy && sync"
            rm -f "$HOME/copy"
            # Named as the unlock names it: the archive after the file's stem.
            measure "add_$k" "$HOME/data/$stem.ZIP" "${pin[@]}" \
                "$program/pkzip25" -add "-PASSWORD=benchwR8&" "C:\\data\\$stem" "C:\\data\\$input"
            # What the add writes, written anew with a flush; one pass of the authentication
            # code over it, on one core.
            measure "cpz_$k" "$HOME/copy" "${pin[@]}" bash -c "cp $HOME/data/$stem.ZIP $HOME/copy && sync"
            rm -f "$HOME/copy"
            measure "hmac_$k" "" taskset -c 0 openssl dgst -sha1 -hmac floor "$HOME/data/$stem.ZIP"
            mkdir -p "$work/out" && cd "$work/out"
            measure "extract_$k" "" "${pin[@]}" bash -c \
                "'$program/pkzip25' -extract '-PASSWORD=benchwR8&' 'C:\\data\\$stem.ZIP' && sync"
            cmp -s "$work/out/$input" "$HOME/data/$input" ||
                { echo "$input came back changed" >&2; exit 1; }
            du -k "$work/out/$input" | cut -f1 > "$work/du_$stem"
            cp --sparse=always "$input" "$work/sparse.cp" && du -k "$work/sparse.cp" | cut -f1 > "$work/ducp_$stem"
            rm -f "$work/sparse.cp"
            cd "$HOME/data" && rm -rf "$work/out" && mkdir -p "$work/out"
            measure "7z1_$k" "$work/7z1.zip" "${pin[@]}" \
                bash -c "7z a -tzip -mem=AES256 -mx1 -pbench '$work/7z1.zip' '$input' && sync"
            measure "7zx_$k" "" "${pin[@]}" \
                bash -c "7z x -y -pbench -o'$work/out' '$work/7z1.zip' && sync"
            rm -rf "$work/out" "$work/7z1.zip" "$HOME/data/$stem.ZIP"
        done
    done
    kill "$watcher" 2>/dev/null || true
done

# 7-Zip's denser level, for the sizes only: once each, on all cores.
echo "7-Zip's sizes at -mx5 ..." >&2
for input in "${inputs[@]}"; do
    stem=${input%.*}
    for level in 5; do
        7z a -tzip -mem=AES256 -mx$level -pbench "$work/7z.zip" "$input" >/dev/null
        stat -c %s "$work/7z.zip" > "$work/7z${level}_$stem"
        rm -f "$work/7z.zip"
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
larger() { awk -v a="$1" -v b="$2" 'BEGIN {print (a > b) ? a : b}'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN {print (r <= g) ? "met" : "NOT MET"}'; }

# The compute floor of an add (field 1) or an extract (field 2) on the cores.
compute_floor() {  # stem, field, cores
    awk -v s="$(cut -d' ' -f"$2" "$work/floor_$1")" -v c="$3" 'BEGIN {printf "%.3f", s / c}'
}

echo "Inputs of $size_mib MiB from this machine's files ($all cores). Medians of $rounds paired"
echo "rounds. An add's floor is the larger of writing its archive anew (cp + sync), one HMAC-SHA1"
echo "pass over the archive on one core, and libdeflate -6 over the input in pieces of 1 MiB on"
echo "one core divided by the cores; an extract's the same with the plain file written and ISA-L's"
echo "inflate."
for cores in "${core_counts[@]}"; do
    echo
    echo "### $cores cores"
    echo
    echo "| run | wall time | output | peak memory |"
    echo "|---|---|---|---|"
    for input in "${inputs[@]}"; do
        stem=${input%.*}
        k="${cores}_$stem"
        row "cp + sync of the plain file, $stem" "cp_$k"
        row "cp + sync of the archive, $stem" "cpz_$k"
        row "one HMAC-SHA1 pass over the archive, $stem" "hmac_$k"
        row "pkzip25 add, $stem" "add_$k"
        row "7z a -tzip -mem=AES256 -mx1 + sync, $stem" "7z1_$k"
        row "pkzip25 extract + sync, $stem" "extract_$k"
        row "7z x + sync, $stem" "7zx_$k"
    done
    echo
    echo "| $cores cores | add floor (I/O, HMAC, compute) | add | ÷ floor | ÷ 7z -mx1 | extract floor | extract | ÷ floor | ÷ 7z x |"
    echo "|---|---|---|---|---|---|---|---|---|"
    for input in "${inputs[@]}"; do
        stem=${input%.*}
        k="${cores}_$stem"
        add_io=$(median "cpz_$k" 1) hmac=$(median "hmac_$k" 1) add_cpu=$(compute_floor "$stem" 1 "$cores")
        add_floor=$(larger "$(larger "$add_io" "$hmac")" "$add_cpu")
        ex_io=$(median "cp_$k" 1) ex_cpu=$(compute_floor "$stem" 2 "$cores")
        ex_floor=$(larger "$(larger "$ex_io" "$hmac")" "$ex_cpu")
        add=$(median "add_$k" 1) extract=$(median "extract_$k" 1)
        printf '| %s | %s s (%s, %s, %s) | %s s | %s × | %s × | %s s (%s, %s, %s) | %s s | %s × | %s × |\n' \
            "$stem" "$add_floor" "$add_io" "$hmac" "$add_cpu" "$add" "$(ratio "$add" "$add_floor")" \
            "$(ratio "$add" "$(median "7z1_$k" 1)")" "$ex_floor" "$ex_io" "$hmac" "$ex_cpu" \
            "$extract" "$(ratio "$extract" "$ex_floor")" "$(ratio "$extract" "$(median "7zx_$k" 1)")"
    done
    echo
    echo "| goal, $cores cores | measured | |"
    echo "|---|---|---|"
    for input in "${inputs[@]}"; do
        stem=${input%.*}
        k="${cores}_$stem"
        io_floor=$(larger "$(median "cpz_$k" 1)" "$(median "hmac_$k" 1)")
        case $stem in
            # What does not shrink is stored: its floor is the disk's and the HMAC's.
            random | packages)
                r=$(ratio "$(median "add_$k" 1)" "$io_floor")
                echo "| add, $stem ≤ 1.2 × writing it and one HMAC pass | $r × | $(verdict "$r" 1.2) |" ;;
            *)
                r=$(ratio "$(median "add_$k" 1)" "$(larger "$io_floor" "$(compute_floor "$stem" 1 "$cores")")")
                echo "| add, $stem ≤ 1.3 × its floor | $r × | $(verdict "$r" 1.3) |" ;;
        esac
    done
    peak=0
    for input in "${inputs[@]}"; do
        for op in add extract; do
            kib=$(median "${op}_${cores}_${input%.*}" 2)
            [ "$kib" -gt "$peak" ] && peak=$kib
        done
    done
    echo "| peak memory ≤ 64 MiB | $((peak / 1024)) MiB | $(verdict "$peak" 65536) |"
    threads=$(cat "$work/threads.$cores")
    echo "| threads (main, writer, workers) | $threads | |"
done

echo
echo "| size, ${all} cores | pkzip25 | ÷ 7z -mx1 | ÷ 7z -mx5 |"
echo "|---|---|---|---|"
for input in "${inputs[@]}"; do
    stem=${input%.*}
    ours=$(median "add_${all}_$stem" 3)
    printf '| %s | %s bytes | %s | %s |\n' "$stem" "$ours" \
        "$(ratio "$ours" "$(median "7z1_${all}_$stem" 3)")" "$(ratio "$ours" "$(cat "$work/7z5_$stem")")"
done
echo
echo "The disk image ($size_mib MiB, $(du -k disk.img | cut -f1) KiB on the disk) comes back as" \
    "$(cat "$work/du_disk") KiB on the disk; cp --sparse=always makes it $(cat "$work/ducp_disk") KiB."

if [ -n "${BENCH_BIG_GIB:-}" ]; then
    echo >&2 "Making a ${BENCH_BIG_GIB} GiB input ..."
    rm -f "${inputs[@]}"
    build_from "$(awk -v g="$BENCH_BIG_GIB" 'BEGIN {print int(g * 1024)}')" big.txt \
        /usr/include /usr/share/perl /usr/lib/python3 \( -name '*.h' -o -name '*.py' -o -name '*.pm' \)
    sync
    for cores in "${core_counts[@]}"; do
        pin=(taskset -c "0-$((cores - 1))")
        measure "big_add_$cores" "$HOME/data/big.ZIP" "${pin[@]}" \
            "$program/pkzip25" -add "-PASSWORD=benchwR8&" "C:\\data\\big" "C:\\data\\big.txt"
        mkdir -p "$work/out" && cd "$work/out"
        measure "big_extract_$cores" "" "${pin[@]}" \
            "$program/pkzip25" -extract "-PASSWORD=benchwR8&" "C:\\data\\big.ZIP"
        cmp -s "$work/out/big.txt" "$HOME/data/big.txt" ||
            { echo "big.txt came back changed" >&2; exit 1; }
        cd "$HOME/data" && rm -rf "$work/out"
        [ "$cores" = "${core_counts[-1]}" ] || rm -f "$HOME/data/big.ZIP"
    done
    7z t -pbenchwR8\& "$HOME/data/big.ZIP" >/dev/null 2>&1 && seven="7z t passes" || seven="7z t FAILS"
    echo
    echo "| ${BENCH_BIG_GIB} GiB round trip (same bytes; $seven) | wall time | output | peak memory |"
    echo "|---|---|---|---|"
    for cores in "${core_counts[@]}"; do
        row "pkzip25 add, $cores cores" "big_add_$cores"
        row "pkzip25 extract, $cores cores" "big_extract_$cores"
    done
fi

#!/usr/bin/env bash
# The extract's peak memory and time over piece hints that no password protects: the hint as
# written, and edited to take many written pieces as one, to cut each into sixteen (the smallest
# pieces an extract follows, which do not inflate as cut), shifted by a byte, with pieces larger
# than the add writes, and gone. Each extract must give the file back byte for byte and stay
# within the goal of 64 MiB, whatever the hint. Needs /usr/bin/time and python3.
#
#   bash bench/hostile_hints_bench.sh [program folder, default build/release/program]
#   BENCH_SIZE_MIB=800   the file's size (random bytes: every piece as large as it gets)
set -euo pipefail
program=${1:-build/release/program}
program=$(cd "$program" && pwd)
size_mib=${BENCH_SIZE_MIB:-800}
goal_mib=64
work=$(mktemp -d /var/tmp/brennik-hints-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME/data" "$HOME/out" "$work/run" && chmod 700 "$work/run"
cd "$HOME/data"
printf %s 'benchwR8&' > "$work/password"

head -c $((size_mib << 20)) /dev/urandom > big.bin
"$program/pkzip25" -add -PASSWORD-FD=3 'C:\data\big' 'C:\data\big.bin' 3< "$work/password"
mv big.ZIP written.ZIP

# Writes <name>.ZIP: the written archive with its central directory's piece hint edited.
edit_hint() {  # name, edit (grouped16, split16, shifted, oversized, none)
    python3 - "$1" "$2" <<'EOF'
import struct, sys
name, edit = sys.argv[1], sys.argv[2]
a = bytearray(open("written.ZIP", "rb").read())
central = a.rfind(b"PK\x01\x02")
end = a.rfind(b"PK\x05\x06")
name_len, extra_len = struct.unpack_from("<HH", a, central + 28)
at = central + 46 + name_len
stop = at + extra_len
while at < stop:
    field, size = struct.unpack_from("<HH", a, at)
    if field == 0x6B62:
        break
    at += 4 + size
else:
    sys.exit("no piece hint")
plain = struct.unpack_from("<I", a, at + 4)[0]
sizes = list(struct.unpack_from("<%dI" % ((size - 4) // 4), a, at + 8))
if edit == "grouped16":
    plain *= 16
    sizes = [sum(sizes[i:i + 16]) for i in range(0, len(sizes), 16)]
elif edit == "split16":
    plain //= 16
    sizes = [part for s in sizes for part in [s // 16] * 15 + [s - 15 * (s // 16)]]
elif edit == "shifted":
    sizes[0] += 1
    sizes[1] -= 1
elif edit == "oversized":
    plain = 0xFFFFFFFF
    sizes = [sum(sizes)]
body = struct.pack("<I%dI" % len(sizes), plain, *sizes) if edit != "none" else None
new_field = struct.pack("<HH", 0x6B62, len(body)) + body if body else b""
growth = len(new_field) - (4 + size)
a[at:at + 4 + size] = new_field
struct.pack_into("<H", a, central + 30, extra_len + growth)
end += growth
directory_size = struct.unpack_from("<I", a, end + 12)[0]
struct.pack_into("<I", a, end + 12, directory_size + growth)
open(name + ".ZIP", "wb").write(a)
EOF
}

printf '%-10s %10s %10s  %s\n' hint peak-MiB seconds result
worst=0
for hint in written grouped16 split16 shifted oversized none; do
    stem=$hint
    [ "$hint" = written ] || edit_hint "$hint" "$hint"
    rm -f "$HOME/out/big.bin"
    # The entry is big.bin: the archive must be named after it.
    cp "$stem.ZIP" big.ZIP
    (cd "$HOME/out" && /usr/bin/time -f '%M %e' -o "$work/time" \
        "$program/pkzip25" -extract -PASSWORD-FD=3 'C:\data\big.ZIP' 3< "$work/password")
    read -r peak_kib seconds < "$work/time"
    if cmp -s big.bin "$HOME/out/big.bin"; then result="the very bytes"; else result="WRONG"; fi
    peak_mib=$((peak_kib / 1024))
    [ "$peak_mib" -gt "$worst" ] && worst=$peak_mib
    printf '%-10s %10s %10s  %s\n' "$hint" "$peak_mib" "$seconds" "$result"
    [ "$result" = "the very bytes" ] || exit 1
done
echo "worst peak: $worst MiB (goal: at most $goal_mib MiB)"
[ "$worst" -le "$goal_mib" ]

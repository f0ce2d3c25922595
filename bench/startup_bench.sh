#!/usr/bin/env bash
# Start-up with big safe lists and the opening of big folders, the real windows offscreen: the
# median of five runs of each case, each run a process of its own, its start-up timed from the
# moment the process is started to its event loop's first wait.
#   bash bench/startup_bench.sh [build/dev]        (prints a Markdown table)
set -euo pipefail
build=${1:-build/dev}
bench="$build/bench/startup_bench"
[ -x "$bench" ] || { echo "no $bench: cmake --build --preset dev" >&2; exit 1; }
runs=${BENCH_RUNS:-5}

# The median milliseconds and the largest peak memory (KiB) of a case.
measure() {
  local times=() peak=0 line ms kib
  for _ in $(seq "$runs"); do
    local root
    root=$("$bench" prepare "$@")
    line=$("$bench" "$1" "$root" "$(date +%s%N)" 2>/dev/null)
    ms=${line%% *}
    kib=$(echo "$line" | cut -d' ' -f2)
    times+=("$ms")
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  echo "$median $peak"
}

read -r empty empty_kib < <(measure records 0)
echo "| case | median ms | × empty start-up | peak MiB |"
echo "|---|---|---|---|"
row() {
  local label=$1; shift
  read -r ms kib < <(measure "$@")
  printf '| %s | %s | %s | %s |\n' "$label" "$ms" \
    "$(awk -v a="$ms" -v b="$empty" 'BEGIN { if (b > 0) printf "%.1f", a / b; else printf "-" }')" \
    "$(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }')"
}
printf '| start-up, 0 records | %s | 1.0 | %s |\n' "$empty" \
  "$(awk -v k="$empty_kib" 'BEGIN { printf "%.1f", k / 1024 }')"
row "start-up, 10,000 records" records 10000
row "start-up, 100,000 records" records 100000
row "opening a folder of 10,000 files" folder 10000
row "opening a folder of 100,000 files" folder 100000

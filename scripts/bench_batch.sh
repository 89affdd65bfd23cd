#!/usr/bin/env bash
# The batch benchmark: `vwks convert --recursive` of a folder of small sheets
# (COUNT copies, default 2000, of the version-1 number sheet of 64 columns x
# 16 rows: 1,024 positions, 20 kB) to CSV, with 1 worker and with N (default
# 4), three runs each, the fastest kept: files per second of wall time, and
# files per second of CPU time (parent and workers together). The folder is
# in build-bench/ (the disk, where each output's sync costs what the disk
# asks) and, when /dev/shm is there, in memory too (no disk wait: what the
# conversion and the batch cost). Writes the table to the terminal and to
# build-bench/batch_bench.md; scripts/bench.sh runs it after the benchmarks.
#   scripts/bench_batch.sh [COUNT] [N]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
count=${1:-2000}
workers=${2:-4}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVWKS_BENCH=ON >/dev/null
cmake --build "$build" --target vwks vwksfilter vwks_bench_files -j "${VWKS_JOBS:-$(nproc)}" >/dev/null
export VWKS_FILTER="$PWD/$build/filter/libvwksfilter.so"

places=("$PWD/$build/batch")
[ -d /dev/shm ] && [ -w /dev/shm ] && places+=("/dev/shm/vwks-batch-$$")
table="$build/batch_bench.md"
{
  echo "| Where | Workers | Files | Wall s | Files/s | CPU s | Files per CPU second |"
  echo "|---|---|---|---|---|---|---|"
} > "$table"
for place in "${places[@]}"; do
  rm -rf "$place"
  mkdir -p "$place/in"
  "$build/bench/vwks_bench_files" "$place/in" "$count"
  where=disk
  [[ $place == /dev/shm/* ]] && where=memory
  for j in 1 "$workers"; do
    best=""
    for run in 1 2 3; do
      rm -rf "$place/out"
      TIMEFORMAT='%R %U %S'
      t=$( { time "$build/tool/vwks" convert --recursive "$place/in" --out-dir "$place/out" --to csv -j "$j" -q \
               >/dev/null 2>&1; } 2>&1 )
      read -r wall user sys <<<"$t"
      if [ -z "$best" ] || awk -v a="$wall" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
        best="$wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')"
      fi
    done
    read -r wall cpu <<<"$best"
    awk -v w="$where" -v j="$j" -v n="$count" -v wall="$wall" -v cpu="$cpu" \
      'BEGIN { printf "| %s | %d | %d | %.2f | %.0f | %.2f | %.0f |\n", w, j, n, wall, n / wall, cpu, n / cpu }' >> "$table"
  done
  rm -rf "$place"
done
cat "$table"

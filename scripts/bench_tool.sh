#!/usr/bin/env bash
# The tool benchmark: `vwks convert` of each benchmark sheet (64 columns x
# 8192 rows, written by vwks_tool_sheets) to every format, three runs each,
# the fastest kept: wall time, CPU time (user and system, the worker's
# included), input and output MB/s, peak resident memory
# (GNU time's maximum RSS, the worker process included), and beside them the
# filter-only time of the same sheet (the conversion through the reference
# host with every record dropped). Writes the table to the terminal and to
# build-bench/tool_bench.md; scripts/bench.sh runs it after the benchmarks.
#   scripts/bench_tool.sh [FORMAT...]     (default: every format)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
formats=("$@")
[ ${#formats[@]} -gt 0 ] || formats=(csv html json ndjson text xlsx)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVWKS_BENCH=ON >/dev/null
cmake --build "$build" --target vwks vwksfilter vwks_tool_sheets -j "${VWKS_JOBS:-$(nproc)}" >/dev/null
sheets="$build/tool-sheets"
mkdir -p "$sheets"
"$build/bench/vwks_tool_sheets" "$sheets" > "$sheets/filter.txt"
export VWKS_FILTER="$PWD/$build/filter/libvwksfilter.so"
export SOURCE_DATE_EPOCH=1700000000

table="$build/tool_bench.md"
{
  echo "| Sheet | Format | Wall s | CPU s | Filter-only s | × filter | Input MB/s | Output MB | Output MB/s | Output/input | Peak RSS MiB | Bound MiB |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
} > "$table"
while read -r name bytes filter; do
  for format in "${formats[@]}"; do
    out="$sheets/$name.out.$format"
    best="" cpu="" rss=0
    # CSV holds one page a file: every page goes into a folder of its own.
    if [ "$format" = csv ]; then target=(--out-dir "$out"); else target=(-o "$out"); fi
    for run in 1 2 3; do
      rm -rf "$out"
      /usr/bin/time -f '%e %U %S %M' -o "$sheets/time.txt" \
        "$build/tool/vwks" convert "$sheets/$name.wks" "${target[@]}" --to "$format" --max-output 4G 2>/dev/null \
        || { echo "vwks convert $name --to $format failed" >&2; exit 1; }
      read -r wall user system kb < "$sheets/time.txt"
      used=$(awk "BEGIN{print $user + $system}")
      if [ -z "$best" ] || awk "BEGIN{exit !($wall < $best)}"; then best=$wall; fi
      if [ -z "$cpu" ] || awk "BEGIN{exit !($used < $cpu)}"; then cpu=$used; fi
      [ "$kb" -gt "$rss" ] && rss=$kb
    done
    size=$(du -sb "$out" | cut -f1)
    awk -v n="$name" -v f="$format" -v w="$best" -v c="$cpu" -v fo="$filter" -v b="$bytes" -v s="$size" -v r="$rss" 'BEGIN{
      if (w < 0.005) w = 0.005
      printf "| %s | %s | %.2f | %.2f | %.3f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f |\n",
        n, f, w, c, fo, w / fo, b / 1e6 / w, s / 1e6, s / 1e6 / w, s / b, r / 1024, 64 + b / 1048576 }' >> "$table"
    rm -rf "$out"
  done
done < "$sheets/filter.txt"
cat "$table"
echo "table written to $table"

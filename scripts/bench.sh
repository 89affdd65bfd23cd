#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in a Release build
# (build-bench/, VWKS_BENCH=ON) and runs them, writing every figure as JSON to
# the file given (default build-bench/vwks_bench.json) and a table to the
# terminal. Further arguments go to vwks_bench, e.g. --benchmark_filter=Convert.
#
# The figures of docs/performance.md come from `scripts/bench.sh`; after the
# benchmarks it runs the tool benchmark (scripts/bench_tool.sh) and the batch
# benchmark (scripts/bench_batch.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-bench/vwks_bench.json}
[ $# -gt 0 ] && shift

VWKS_BROWSER_TESTS=0 scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVWKS_BENCH=ON >/dev/null
cmake --build build-bench --target vwks_bench -j "$(nproc)" >/dev/null
mkdir -p "$(dirname "$out")"
build-bench/bench/vwks_bench --benchmark_out="$out" --benchmark_out_format=json \
  --benchmark_counters_tabular=true "$@"
echo "figures written to $out"

scripts/bench_tool.sh
scripts/bench_batch.sh

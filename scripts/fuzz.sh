#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, ASan and UBSan) and runs
# each for the given number of seconds (default 60) on its corpus,
# fuzz/corpus/<target>/. Fails on any finding: a crash, a failed check, a
# timeout, a leak or running out of memory. Findings are left in
# build-fuzz/findings/<target>/ with the target's log beside them; add each as
# a regression input in fuzz/regressions/<target>/. New inputs go to
# build-fuzz/corpus/<target>/, never into the committed corpus.
#
# Targets run side by side, two cores each; on a small machine one after
# another.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
targets=(open_fuzz convert_fuzz formula_fuzz number_format_fuzz date_format_fuzz)

cmake --preset fuzz >/dev/null
# The build's log is shown only when it fails.
if ! cmake --build --preset fuzz -j "$(nproc)" >build-fuzz/build.log 2>&1; then
  grep -E 'error|FAILED' build-fuzz/build.log | head -40
  echo "the fuzz targets did not build; see build-fuzz/build.log"
  exit 1
fi

cores=$(nproc)
parallel=$(( cores / 2 ))
(( parallel < 1 )) && parallel=1
(( parallel > ${#targets[@]} )) && parallel=${#targets[@]}

max_len() {
  case "$1" in
    number_format_fuzz|date_format_fuzz) echo 64 ;;
    formula_fuzz) echo 1100 ;;
    *) echo 4096 ;;
  esac
}

run_target() {
  local target=$1
  local findings=build-fuzz/findings/$target
  local scratch=build-fuzz/corpus/$target
  rm -rf "$findings"
  mkdir -p "$findings" "$scratch"
  "build-fuzz/fuzz/$target" "$scratch" "fuzz/corpus/$target" \
    -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -max_len="$(max_len "$target")" \
    -dict=fuzz/worksheet.dict -artifact_prefix="$findings/" -print_final_stats=1 \
    >"$findings.log" 2>&1
}

declare -A pids
failed=()
running=0
for target in "${targets[@]}"; do
  run_target "$target" &
  pids[$target]=$!
  running=$(( running + 1 ))
  if (( running >= parallel )); then
    wait -n || true
    running=$(( running - 1 ))
  fi
done
for target in "${targets[@]}"; do
  wait "${pids[$target]}" 2>/dev/null || true
done

# The verdict comes from each log: libFuzzer ends a run without finding with
# "Done N runs"; anything else left an artifact or died.
for target in "${targets[@]}"; do
  log=build-fuzz/findings/$target.log
  stats=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)
  execs=$(grep -E 'stat::number_of_executed_units' "$log" | awk '{print $2}' || true)
  if grep -qE '^Done [0-9]+ runs' "$log" && [ -z "$(ls -A "build-fuzz/findings/$target")" ]; then
    echo "$target: ${execs:-?} runs, ${stats#*DONE}"
  else
    echo "$target: FINDING, see $log and build-fuzz/findings/$target/"
    failed+=("$target")
  fi
done
(( ${#failed[@]} == 0 ))

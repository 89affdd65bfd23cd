#!/usr/bin/env bash
# Compares two builds of the filter over worksheet files, byte for byte:
#   scripts/compare_filters.sh OLD_FILTER NEW_FILTER FILE...
# (each FILTER a libvwksfilter.so). Both are loaded by the reference host of
# build/ (scripts/compare_filters.cpp, compiled here against it), which
# converts every file under each of its host settings; the statuses and the
# hash of every record's bytes must agree. Each difference is named, and the
# script fails when there is one.
set -uo pipefail
if (( $# < 3 )); then
  echo "usage: $0 OLD_FILTER NEW_FILTER FILE..." >&2
  exit 2
fi
old=$(realpath "$1") new=$(realpath "$2")
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
realpath -- "$@" >"$scratch/files" || exit 2
cd "$(dirname "$0")/.."
if [[ ! -f build/host/libvwks_host.a ]]; then
  echo "no build/host/libvwks_host.a: build the default preset first" >&2
  exit 2
fi

g++ -std=c++20 -O2 -I. -Iinclude scripts/compare_filters.cpp build/host/libvwks_host.a \
  -lnettle -ldl -o "$scratch/compare" || exit 2
"$scratch/compare" "$old" <"$scratch/files" >"$scratch/old" || exit 2
"$scratch/compare" "$new" <"$scratch/files" >"$scratch/new" || exit 2

runs=$(wc -l <"$scratch/old")
paste -d '\n' "$scratch/old" "$scratch/new" | paste - - -d '|' |
  awk -F'|' '$1 != $2 { print "old: " $1; print "new: " $2; n++ } END { exit n != 0 }'
status=$?
echo "$runs runs compared; $( ((status == 0)) && echo "no difference" || echo "differences above")"
exit $status

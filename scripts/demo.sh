#!/usr/bin/env bash
# Sets everything up, builds the filter, the reference host and the vwks
# command, and converts the bundled sample worksheets, printing the records
# the filter writes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target vwks vwksfilter
for sample in examples/sample-v1.wks examples/sample-v2.wks; do
  echo "== $sample"
  build/tool/vwks dump "$sample"
done

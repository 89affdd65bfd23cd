#!/usr/bin/env bash
# Sets everything up, builds the filter and the vwks command, converts the
# bundled version-2 sample to HTML, and prints where the page is and a text
# preview of both samples.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target vwks vwksfilter >/dev/null
mkdir -p build/demo
build/tool/vwks convert examples/sample-v1.wks examples/sample-v2.wks --out-dir build/demo --to html
echo "The pages: file://$PWD/build/demo/sample-v2.html"
echo "           file://$PWD/build/demo/sample-v1.html"
echo
build/tool/vwks convert examples/sample-v2.wks
echo
build/tool/vwks convert examples/sample-v1.wks

#!/usr/bin/env bash
# Builds the page that converts in the browser, build-wasm/vwks.html, with
# Debian's emscripten (installed first where missing). With "test", also
# builds the native programs the page is compared with (build/, the default
# preset) and runs the web tests: the page in headless Chromium and the
# record streams of the WebAssembly build under node.
#
#   scripts/web.sh [test]
set -euo pipefail
cd "$(dirname "$0")/.."
VWKS_WEB=1 scripts/setup.sh
jobs=${VWKS_JOBS:-$(nproc)}

# emcc builds its system libraries into its cache on first use; where the
# system's cache is not writable, the build keeps one of its own.
if [ ! -w "$(em-config CACHE)" ]; then
  export EM_CACHE="$PWD/build-wasm/emscripten-cache"
fi

cmake --preset wasm >/dev/null
cmake --build --preset wasm -j "$jobs"
echo "The page: file://$PWD/build-wasm/vwks.html"

if [ "${1:-}" = test ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$jobs" --target vwks vwks_stream_digests
  ctest --preset wasm
fi

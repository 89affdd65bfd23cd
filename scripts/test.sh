#!/usr/bin/env bash
# Sets everything up, builds, and runs every test (plain build with g++, the
# sanitizer build, a plain build with clang, then the web page's where
# emscripten is present), then runs each fuzz target for a minute on its
# corpus (VWKS_FUZZ_SECONDS to change it, 0 to leave the fuzzing out).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
cmake --preset clang >/dev/null
cmake --build --preset clang -j "$jobs"
ctest --preset clang -j "$jobs"
# The page that converts in the browser, where the toolchain is present
# (setup.sh installs it; VWKS_WEB=0 leaves it out).
if [ "${VWKS_WEB:-1}" = 1 ] && command -v emcc >/dev/null 2>&1; then
  scripts/web.sh test
fi
fuzz_seconds=${VWKS_FUZZ_SECONDS:-60}
if [ "$fuzz_seconds" != 0 ]; then
  scripts/fuzz.sh "$fuzz_seconds"
fi

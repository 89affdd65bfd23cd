#!/usr/bin/env bash
# Installs what vwks needs to build and test, from Debian's packages, where missing.
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev
          libbenchmark-dev libcli11-dev nlohmann-json3-dev pkg-config binutils
          nettle-dev help2man bash-completion libxlsxwriter-dev python3-openpyxl python3-pytest
          python3 python3-dev pybind11-dev python3-pybind11 python3-pandas python3-distributed openssl time)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ "${VWKS_BROWSER_TESTS:-1}" = 1 ]; then
  for p in chromium poppler-utils; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
fi
# The page that converts in the browser (scripts/web.sh): emscripten, and
# node with npm for the page's tests. VWKS_WEB=0 leaves them out.
if [ "${VWKS_WEB:-1}" = 1 ]; then
  for p in emscripten nodejs node-acorn; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
  command -v npm >/dev/null 2>&1 || missing+=(npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
# playwright-core from npm, pinned by tests/web/package-lock.json; it drives
# the machine's chromium and downloads no browser.
if [ "${VWKS_WEB:-1}" = 1 ] && [ "${VWKS_BROWSER_TESTS:-1}" = 1 ]; then
  web_tests="$(cd "$(dirname "$0")/../tests/web" && pwd)"
  version() { node -p "require('$1').${2}" 2>/dev/null || true; }
  if [ "$(version "$web_tests/node_modules/playwright-core/package.json" version)" != \
       "$(version "$web_tests/package.json" "dependencies['playwright-core']")" ]; then
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefix "$web_tests" --no-audit --no-fund --silent
  fi
fi

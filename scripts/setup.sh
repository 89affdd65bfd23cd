#!/usr/bin/env bash
# Installs what vwks needs to build and test, from Debian's packages, where missing.
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev
          libbenchmark-dev libcli11-dev nlohmann-json3-dev pkg-config binutils
          nettle-dev help2man bash-completion libxlsxwriter-dev python3-openpyxl python3-pytest
          python3 python3-dev pybind11-dev python3-pybind11 python3-pandas python3-distributed openssl)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ "${VWKS_BROWSER_TESTS:-1}" = 1 ]; then
  for p in chromium; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
fi
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs the Debian packages that the build and the test suite need,
# skipping the ones already present. Run as root on Debian 12.
#   scripts/deps.sh            the Linux build
#   scripts/deps.sh windows    also the MinGW-w64 cross compilers, zlib for
#                              them, GoogleTest's sources and wine64
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev
  zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev llvm
  xvfb xauth libx11-dev
)
if [[ ${1:-} == windows ]]; then
  packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine64)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

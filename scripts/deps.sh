#!/usr/bin/env bash
# Installs the Debian packages that the build and the test suite need,
# skipping the ones already present. Run as root on Debian 12.
#   fonts-wqy-microhei, qt6-translations-l10n  what the window needs to show
#                                              its Chinese texts and buttons
#   openbox, xdotool, desktop-file-utils       the desktop and install tests
#   gettext                                    msgfmt, which checks and
#                                              compiles the English catalogue
#   nlohmann-json3-dev                         quillmark-cli's --json (header-only,
#                                              also used by the MinGW build)
# `scripts/deps.sh windows` also installs what the Windows cross-build and its
# tests need: the MinGW-w64 compilers, zlib for them, GoogleTest's sources,
# wine64, the locale sources (the GUI test runs in zh_CN.UTF-8), and
# librsvg2-bin and icoutils, which draw the executable's icon from its SVG.
# `scripts/deps.sh desktop` also installs what every desktop has and a bare
# machine lacks, for the run of the suite on a desktop-like machine: a
# session bus on demand (dbus-user-session, dbus-x11), the accessibility
# bus (at-spi2-core), and the locale sources for en_US.UTF-8.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev
  zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev llvm
  xvfb xauth libx11-dev
  fonts-wqy-microhei qt6-translations-l10n
  openbox xdotool desktop-file-utils
  libxdamage-dev time linux-perf valgrind python3
  gettext
  nlohmann-json3-dev
)
if [[ ${1:-} == windows ]]; then
  packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine64 locales
            librsvg2-bin icoutils)
fi
if [[ ${1:-} == desktop ]]; then
  packages+=(dbus-user-session dbus-x11 at-spi2-core locales)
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

#!/usr/bin/env bash
# Cross-builds the Windows program and runs its tests under wine64 (called by
# `scripts/test.sh windows`).
#
# The build has a Wine prefix of its own (build/windows/wineprefix, made on
# first use) and runs every Windows program of the build and of the tests
# against one persistent wineserver, started here: a server per program
# would make the suite fifty times slower.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh windows
export WINEPREFIX=$PWD/build/windows/wineprefix WINEDEBUG=-all
mkdir -p build/windows
wineserver=/usr/lib/wine/wineserver
# -p keeps the server up until -k; one already serving this prefix is used.
"$wineserver" -p 2>/dev/null || true
trap '"$wineserver" -k 2>/dev/null || true' EXIT
# The first program of a server session starts Wine's own background
# processes (making the prefix first when there is none). They must not
# inherit the output of a program the build runs and waits on, or that wait
# lasts as long as they do: so wineboot starts them here, quietly.
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows -j "$(nproc)"

# The image generator under Wine writes the image the Linux one writes.
if [[ -f build/default/app/program_image.c ]]; then
  cmp build/windows/app/program_image.c build/default/app/program_image.c
  echo "The Windows image generator wrote the same program_image.c as the Linux one."
fi

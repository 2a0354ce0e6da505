#!/usr/bin/env bash
# Builds Quillmark and runs the whole test suite.
#   scripts/test.sh             the default configuration
#   scripts/test.sh sanitize    with AddressSanitizer + UndefinedBehaviorSanitizer
#   scripts/test.sh tsan        with ThreadSanitizer (clang); .ci/tsan.supp says
#                               what it is told to ignore, and why
#   scripts/test.sh fuzz        builds the libFuzzer targets (clang) and replays
#                               their corpora with them
#   scripts/test.sh windows     cross-builds the native 64-bit Windows program
#                               (MinGW-w64) and runs its tests under wine64
#   scripts/test.sh desktop     the default and the tsan suites again as on a
#                               desktop (session bus, accessibility bus, in
#                               English), outside and inside a session bus
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
if [[ $preset == windows ]]; then
  exec scripts/test_windows.sh
fi
if [[ $preset == desktop ]]; then
  exec scripts/test_desktop.sh
fi
scripts/deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
QT_QPA_PLATFORM=offscreen ctest --preset "$preset" -j "$(nproc)"

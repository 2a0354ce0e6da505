#!/usr/bin/env bash
# Builds Quillmark and runs the whole test suite.
#   scripts/test.sh             the default configuration
#   scripts/test.sh sanitize    with AddressSanitizer + UndefinedBehaviorSanitizer
#   scripts/test.sh tsan        with ThreadSanitizer (clang); .ci/tsan.supp says
#                               what it is told to ignore, and why
#   scripts/test.sh fuzz        builds the libFuzzer targets (clang) and replays
#                               their corpora with them
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
scripts/deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
QT_QPA_PLATFORM=offscreen ctest --preset "$preset" -j "$(nproc)"

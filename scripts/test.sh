#!/usr/bin/env bash
# Builds Quillmark and runs the whole test suite.
#   scripts/test.sh             the default configuration
#   scripts/test.sh sanitize    with AddressSanitizer + UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
scripts/deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
QT_QPA_PLATFORM=offscreen ctest --preset "$preset" -j "$(nproc)"

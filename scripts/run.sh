#!/usr/bin/env bash
# Builds Quillmark and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec build/default/bin/quillmark "$@"

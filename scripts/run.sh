#!/usr/bin/env bash
# Builds Quillmark and starts it. Without a display (a server, a remote
# shell) it shows instead what Quillmark would keep and delete in a small
# sample History folder, made afresh in a temporary folder each time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/default/bin/quillmark "$@"
fi

exec scripts/sample_preview.sh build/default/bin/quillmark-cli

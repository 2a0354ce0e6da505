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

sample=$(mktemp -d)
trap 'rm -rf "$sample"' EXIT
mkdir "$sample/History"
# Four files, two groups of versions: plan and note.
truncate -s 600K "$sample/History/plan.~(1).dat"
truncate -s 2048K "$sample/History/plan.~(12).dat"
truncate -s 500K "$sample/History/plan.~(3).dat"
truncate -s 1000K "$sample/History/note.~(5).dat"
echo "No display is available, so here is what Quillmark would keep and delete"
echo "in a sample folder ($sample/History; nothing of yours is touched):"
echo
build/default/bin/quillmark-cli "$sample/History"

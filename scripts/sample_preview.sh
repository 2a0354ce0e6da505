#!/usr/bin/env bash
# Shows what Quillmark would keep and delete in a small sample History
# folder, made afresh in a temporary folder and removed afterwards: what
# scripts/run.sh shows where there is no display.
#   scripts/sample_preview.sh [QUILLMARK_CLI]
set -euo pipefail
cli=${1:-$(dirname "$0")/../build/default/bin/quillmark-cli}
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
"$cli" "$sample/History"

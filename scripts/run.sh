#!/usr/bin/env bash
# Builds Quillmark and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
if [ ! -x build/default/bin/quillmark ]; then
  echo "Quillmark is not assembled yet: the build has no quillmark executable." >&2
  exit 1
fi
exec build/default/bin/quillmark "$@"

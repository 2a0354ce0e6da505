#!/usr/bin/env bash
# The shipped quillmark started where no display can be reached (none named,
# or one named that does not answer): one line that says so and names the
# preview without a window, status 1, no abort.
#   no_display_test.sh QUILLMARK
set -euo pipefail
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
expected="Quillmark: no display is available; to see without a window what it would keep and delete, run: quillmark-cli PATH"
for display in "" ":97"; do
  status=0
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" XDG_RUNTIME_DIR="$work/runtime" \
    "$exe" >"$work/stdout" 2>"$work/stderr" || status=$?
  if [ "$status" -ne 1 ]; then
    echo "FAIL: DISPLAY='$display': status $status, not 1" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
  if [ "$(cat "$work/stderr")" != "$expected" ] || [ -s "$work/stdout" ]; then
    echo "FAIL: DISPLAY='$display': expected the one line on stderr, got:" >&2
    cat "$work/stdout" "$work/stderr" >&2
    exit 1
  fi
done
echo "quillmark without a display said so in one line and ended with status 1"

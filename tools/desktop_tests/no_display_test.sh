#!/usr/bin/env bash
# The shipped quillmark started where no display can be reached (none named,
# or one named that does not answer): one line that says so and names the
# preview without a window, status 1, no abort.
#   no_display_test.sh QUILLMARK
set -euo pipefail
exe=$1
work=$(mktemp -d)
lock=
trap 'rm -rf "$work"; [ -z "$lock" ] || rm -f "$lock"' EXIT
mkdir -m 700 "$work/runtime"

# A display number no X server has (no socket, named or abstract, and no
# lock file), held for the test with a lock file of our own: an X server
# that starts meanwhile sees it, with our live process in it, and takes
# another number.
silent=
for number in $(seq 90 200); do
  [ -e "/tmp/.X11-unix/X$number" ] && continue
  grep -q "@/tmp/.X11-unix/X$number\$" /proc/net/unix 2>/dev/null && continue
  if (set -C; printf '%10d\n' "$$" >"/tmp/.X$number-lock") 2>/dev/null; then
    lock=/tmp/.X$number-lock
    silent=:$number
    break
  fi
done
if [ -z "$silent" ]; then
  echo "FAIL: no free display number to stand for one that does not answer" >&2
  exit 1
fi

expected="Quillmark: no display is available; to see without a window what it would keep and delete, run: quillmark-cli PATH"
for display in "" "$silent"; do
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

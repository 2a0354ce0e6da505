#!/usr/bin/env bash
# Starts the shipped quillmark executable on a virtual X display, as a user
# would: checks that it shows its window titled "Quillmark" with the whole
# layout visible, that it unpacked its runtime into a private folder, then
# closes the window and checks that the program ends with status 0.
#   shipped_under_xvfb_test.sh QUILLMARK WINDOW_PROBE
set -euo pipefail
exe=$1
probe=$2

. "$(dirname "$0")/virtual_display.sh"
start_desktop_test

"$exe" >"$work/stdout" 2>"$work/stderr" &
pid=$!
pids+=("$pid")

if ! size=$("$probe" wait Quillmark 30); then
  echo "FAIL: no window titled Quillmark appeared" >&2
  cat "$work/stderr" >&2
  exit 1
fi
width=${size%x*}
height=${size#*x}
if ((width < 678 || height < 515)); then
  echo "FAIL: client area ${size} is smaller than 678x515" >&2
  exit 1
fi

# The runtime folder is shared with the desktop (a session bus started for the
# window puts its dbus-1 folder there): the unpack folder is the one folder
# that holds the kernel, whatever else is beside it.
unpack=$(find "$XDG_RUNTIME_DIR" -mindepth 2 -maxdepth 2 -type f -name krnln.fnr -printf '%h\n')
if [ -z "$unpack" ] || [ "$(printf '%s\n' "$unpack" | wc -l)" -ne 1 ]; then
  echo "FAIL: expected one unpack folder holding krnln.fnr, found: ${unpack:-none}" >&2
  ls -la "$XDG_RUNTIME_DIR" >&2
  exit 1
fi
mode=$(stat -c %a "$unpack")
if [ "$mode" != 700 ]; then
  echo "FAIL: unpack folder $unpack has mode $mode, not 700" >&2
  exit 1
fi

"$probe" close Quillmark
status=0
wait "$pid" || status=$?
pid=
if [ "$status" -ne 0 ]; then
  echo "FAIL: quillmark ended with status $status" >&2
  cat "$work/stderr" >&2
  exit 1
fi
if [ -s "$work/stdout" ]; then
  echo "FAIL: quillmark printed to standard output:" >&2
  cat "$work/stdout" >&2
  exit 1
fi
echo "quillmark showed its window (${size}), unpacked privately and closed with status 0"

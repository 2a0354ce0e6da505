#!/usr/bin/env bash
# quillmark-cli.exe under wine64, run RUNS times over a tree of 10,000 files:
# every run ends, with status 0 and its whole lists, within its time. A
# program whose threads are still ending when the process ends can hang in
# the runtimes' teardown now and then; this catches one in a couple of
# hundred runs.
#
#   repeated_exit_win32_test.sh QUILLMARK_CLI_EXE RUNS
#
# WINEPREFIX names the prefix to use, whose wineserver is already running
# (scripts/test_windows.sh starts it).
set -euo pipefail
cli=$1
runs=$2
wine=${WINE64:-/usr/lib/wine/wine64}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Ten folders of 1,000 empty files: 250 names in four versions each.
history=$work/History
for folder in 0 1 2 3 4 5 6 7 8 9; do
  mkdir -p "$history/set$folder"
  (cd "$history/set$folder" && for name in $(seq 0 249); do
    touch "n$name.~(1).dat" "n$name.~(2).dat" "n$name.~(3).dat" "n$name.~(4).dat"
  done)
done
# Three headers, 10,000 source names, 2,500 kept, 7,500 to delete, three
# size lines.
expected_lines=20006
windows_path="Z:${history//\//\\}"

started=$SECONDS
not_started=0
for run in $(seq 1 "$runs"); do
  status=0
  timeout 30 "$wine" "$cli" "$windows_path" >"$work/output" 2>&1 || status=$?
  # Now and then on a loaded machine wine64 fails to start a program: status
  # 1 and nothing printed, which quillmark-cli never ends with. Such a run
  # is started again, three times at most in all.
  if ((status == 1)) && [ ! -s "$work/output" ] && ((not_started < 3)); then
    not_started=$((not_started + 1))
    echo "run $run: wine64 did not start quillmark-cli.exe; starting it again"
    status=0
    timeout 30 "$wine" "$cli" "$windows_path" >"$work/output" 2>&1 || status=$?
  fi
  if ((status == 124)); then
    echo "FAIL: run $run of $runs did not end within 30 s" >&2
    exit 1
  fi
  if ((status != 0)); then
    echo "FAIL: run $run of $runs ended with status $status" >&2
    tail -5 "$work/output" >&2
    exit 1
  fi
  lines=$(wc -l <"$work/output")
  if ((lines != expected_lines)); then
    echo "FAIL: run $run of $runs printed $lines lines, not $expected_lines" >&2
    exit 1
  fi
done
echo "quillmark-cli.exe ran $runs times over 10,000 files and ended every time ($((SECONDS - started)) s)."

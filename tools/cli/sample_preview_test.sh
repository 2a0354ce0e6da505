#!/usr/bin/env bash
# scripts/sample_preview.sh, what scripts/run.sh shows without a display:
# the lists of the sample folder, and the folder removed afterwards.
#   sample_preview_test.sh SAMPLE_PREVIEW QUILLMARK_CLI
set -euo pipefail
output=$("$1" "$2")
expected='== source ==
note.~(5).dat
plan.~(1).dat
plan.~(12).dat
plan.~(3).dat
文件总大小:4M
== keep ==
note.~(5).dat
plan.~(12).dat
保留文件大小:2M
== delete ==
plan.~(1).dat
plan.~(3).dat
待删除大小:1M'
if [ "$(printf '%s\n' "$output" | tail -n 14)" != "$expected" ]; then
  echo "FAIL: the preview printed:" >&2
  printf '%s\n' "$output" >&2
  exit 1
fi
folder=$(printf '%s\n' "$output" | sed -n 's/^in a sample folder (\(.*\)\/History;.*/\1/p')
[ -n "$folder" ] || { echo "FAIL: the preview did not say where its sample is" >&2; exit 1; }
[ ! -e "$folder" ] || { echo "FAIL: the sample folder $folder was left behind" >&2; exit 1; }
echo "the preview showed the sample's lists and removed the sample"

#!/usr/bin/env bash
# Whole-process bench of Quillmark against the system's own tools, on a
# backup-shaped History tree of sparse files (tools/bench/make_tree.py).
#
#   scripts/bench.sh [--quick] [--window] [--startup] [--deletion] [--runs N] [--cache DIR]
#
# --quick uses 100,000 files instead of 1,000,000. --window measures the
# window alone (start-up and dropped runs), not the scan and deletion.
# --startup measures only the start-up to the first mapped window and to its
# first paint (no tree needed), 2 x N pairs. --deletion measures only the
# window during a deletion from the delete button: the longest stall of its
# event loop from the confirmation's OK to the end box, on a copy of the tree
# (N runs). The tree is generated once
# into the cache folder (default: ../<worktree>-bench-cache, outside the
# repository; $QM_BENCH_CACHE overrides) and reused. Each comparison runs its
# pair in turn, after one warm-up of each, and reports medians.
# $QM_BENCH_BIN names a folder of built programs to measure instead of this
# tree's build (to compare two builds).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

files=1000000
runs=5
window_only=0
startup_only=0
deletion_only=0
cache=${QM_BENCH_CACHE:-$(dirname "$repo")/$(basename "$repo")-bench-cache}
while (($#)); do
  case $1 in
    --quick) files=100000; runs=3 ;;
    --window) window_only=1 ;;
    --startup) startup_only=1 ;;
    --deletion) deletion_only=1 ;;
    --runs) runs=$2; shift ;;
    --cache) cache=$2; shift ;;
    *) echo "usage: scripts/bench.sh [--quick] [--window] [--startup] [--deletion] [--runs N] [--cache DIR]" >&2; exit 2 ;;
  esac
  shift
done

if [ -n "${QM_BENCH_BIN:-}" ]; then
  bin=$QM_BENCH_BIN
else
  cmake --preset default >/dev/null
  cmake --build --preset default >/dev/null
  bin=$repo/build/default/bin
fi
cli=$bin/quillmark-cli
cores=$(nproc)
probe=$bin/qm_bench_gui_probe
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0) ? a / b : 0}'; }

# Start-up to the first mapped window and to its first paint, against a
# bare Qt window, on a virtual X display with no window manager: warm-up
# starts first (the first start unpacks, the second checks and records the
# unpack folder), then pairs in turn. Prints the medians and their ratios.
startup_bench() {
  local work=$1 pairs=$2
  cat >"$work/startup.sh" <<EOF
set -euo pipefail
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_RUNTIME_DIR=$work/xdg
mkdir -p -m 700 "\$XDG_RUNTIME_DIR"
"$probe" startup Bare "$bin/qm_bench_bare_window" >/dev/null
"$probe" startup Quillmark "$bin/quillmark" >/dev/null
"$probe" startup Quillmark "$bin/quillmark" >/dev/null
for ((i = 0; i < $pairs; ++i)); do
  echo "bare \$("$probe" startup Bare "$bin/qm_bench_bare_window")"
  echo "quillmark \$("$probe" startup Quillmark "$bin/quillmark")"
done
EOF
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/startup.sh" >"$work/startup.out" 2>"$work/startup.err" ||
    { cat "$work/startup.err" >&2; exit 1; }
  local bare quill bare_paint quill_paint
  bare=$(awk '$1 == "bare" {print $2}' "$work/startup.out" | median)
  quill=$(awk '$1 == "quillmark" {print $2}' "$work/startup.out" | median)
  bare_paint=$(awk '$1 == "bare" {print $3}' "$work/startup.out" | median)
  quill_paint=$(awk '$1 == "quillmark" {print $3}' "$work/startup.out" | median)
  echo "start-up to first mapped window (Xvfb, $pairs pairs in turn; load $(cut -d' ' -f1-3 /proc/loadavg)):"
  printf '  quillmark %.1f ms  bare Qt window %.1f ms  ratio %sx\n' "$quill" "$bare" "$(ratio "$quill" "$bare")"
  echo "start-up to the window's first paint:"
  printf '  quillmark %.1f ms  bare Qt window %.1f ms  ratio %sx\n' "$quill_paint" "$bare_paint" \
    "$(ratio "$quill_paint" "$bare_paint")"
}

if ((startup_only)); then
  if [ ! -x "$probe" ] || ! command -v xvfb-run >/dev/null; then
    echo "start-up: cannot measure (needs xvfb-run and the probe, built with libxdamage-dev)" >&2
    exit 1
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  echo "Quillmark start-up bench: $(date -u '+%F %T UTC'), $cores cores ($(uname -r)), commit $(git rev-parse --short HEAD)"
  startup_bench "$work" $((runs * 2))
  exit 0
fi

tree=$cache/tree-$files
mkdir -p "$cache"
python3 tools/bench/make_tree.py "$tree" "$files"
history=$tree/History
flat=$tree/Flat/History
work=$(mktemp -d "$cache/run.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Wall seconds and peak RSS (KiB) of a command, its output discarded.
timed() {
  local out=$1
  shift
  /usr/bin/time -f "%e %M" -o "$out" "$@" >/dev/null
}

# The window during a deletion: a fresh copy of the tree dropped, the delete
# button clicked, the confirmation answered with Return, and the window pinged
# every 10 ms from then until the end box maps.
if ((deletion_only)); then
  if [ ! -x "$probe" ] || ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
    echo "deletion: cannot measure (needs xvfb-run, xdotool and the probe)" >&2
    exit 1
  fi
  echo "Quillmark deletion bench: $(date -u '+%F %T UTC'), $cores cores ($(uname -r)), commit $(git rev-parse --short HEAD)"
  cat >"$work/deletion.sh" <<EOF
set -euo pipefail
unset QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_CONFIG_HOME XDG_DATA_HOME
export XDG_RUNTIME_DIR=$work/xdg HOME=$work/home
mkdir -p -m 700 "\$XDG_RUNTIME_DIR" "\$HOME"
for ((i = 0; i < $runs; ++i)); do
  rm -rf "$work/copy"
  cp -a "$tree" "$work/copy"
  "$bin/quillmark" >/dev/null 2>&1 &
  pid=\$!
  "$bin/window_probe" wait Quillmark 30 >/dev/null
  read -r _ wx wy _ _ < <("$bin/window_probe" where Quillmark 30)
  "$probe" drop Quillmark \$pid 160 160 "$work/copy/History" >/dev/null
  files=\$(find "$work/copy/History" -type f | wc -l)
  xdotool mousemove \$((wx + 341)) \$((wy + 499)) click 1
  "$bin/window_probe" where 提示 60 >/dev/null
  "$probe" watch Quillmark 提示 >"$work/watch" &
  watcher=\$!
  sleep 0.5
  "$bin/window_probe" focus 提示
  xdotool key Return
  wait \$watcher
  left=\$(find "$work/copy/History" -type f | wc -l)
  echo "deletion files \$((files - left)) \$(cat "$work/watch")"
  "$bin/window_probe" close Quillmark >/dev/null 2>&1 || true
  kill \$pid 2>/dev/null || true
  wait \$pid 2>/dev/null || true
done
rm -rf "$work/copy"
EOF
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/deletion.sh" >"$work/deletion.out" 2>"$work/deletion.err" ||
    { cat "$work/deletion.err" >&2; exit 1; }
  # Fields: "deletion files N probes P longest_stall_ms S watched_ms W longest_stall_at_ms A".
  echo "window during a deletion (Xvfb, $runs runs): the longest answer to a _NET_WM_PING sent every"
  echo "10 ms from the confirmation's OK to the end box"
  awk '$1 == "deletion" {printf "  %d files deleted in %.1f s: longest stall %.1f ms (%.1f s in), %d probes\n", $3, $9 / 1000, $7, $11 / 1000, $5}' \
    "$work/deletion.out"
  exit 0
fi

pin=$((cores - 1))
echo "Quillmark bench: $(date -u '+%F %T UTC'), $cores cores ($(uname -r)), commit $(git rev-parse --short HEAD)"
echo "tree: $history, $files files; flat: $flat, $((files / 5)) files; $(du -sh "$tree" | cut -f1) on disk"
echo "runs: $runs pairs in turn after one warm-up each; medians"
echo

if ((window_only == 0)); then
# Scan + classify, against find and du over the same tree.
check_totals() {
  local folder=$1
  "$cli" "$folder" >"$work/cli.out"
  local cli_count cli_total find_count find_total
  cli_count=$(awk '/^== /{list = $2; next} list == "source"' "$work/cli.out" | grep -vc ':' || true)
  cli_total=$(grep '^文件总大小:' "$work/cli.out" | sed 's/^文件总大小:\([0-9]*\)M$/\1/')
  find "$folder" -type f -printf '%s\n' >"$work/find.out"
  find_count=$(wc -l <"$work/find.out")
  find_total=$(awk '{kb += int($1 / 1024)} END {printf "%d", int(kb / 1024)}' "$work/find.out")
  if [ "$cli_count" != "$find_count" ] || [ "$cli_total" != "$find_total" ]; then
    echo "MISMATCH in $folder: quillmark-cli $cli_count files ${cli_total}M, find $find_count files ${find_total}M" >&2
    exit 1
  fi
  echo "  $folder: count $cli_count and total ${cli_total}M agree with find"
}

compare_scan() {
  local label=$1 folder=$2
  shift 2
  local prefix=("$@")
  local q=() f=() d=() rss=()
  timed "$work/t" "${prefix[@]}" "$cli" "$folder"
  timed "$work/t" "${prefix[@]}" find "$folder" -printf '%s %p\n'
  timed "$work/t" "${prefix[@]}" du -a "$folder"
  for ((i = 0; i < runs; ++i)); do
    timed "$work/t" "${prefix[@]}" "$cli" "$folder"
    read -r secs kib <"$work/t"
    q+=("$secs")
    rss+=("$kib")
    timed "$work/t" "${prefix[@]}" find "$folder" -printf '%s %p\n'
    f+=("$(cut -d' ' -f1 "$work/t")")
    timed "$work/t" "${prefix[@]}" du -a "$folder"
    d+=("$(cut -d' ' -f1 "$work/t")")
  done
  local qm fm dm rm
  qm=$(printf '%s\n' "${q[@]}" | median)
  fm=$(printf '%s\n' "${f[@]}" | median)
  dm=$(printf '%s\n' "${d[@]}" | median)
  rm=$(printf '%s\n' "${rss[@]}" | median)
  printf '  %-26s quillmark-cli %6.2f s  find %6.2f s  du -a %6.2f s  cli/find %sx  cli/du %sx  cli peak RSS %d MiB\n' \
    "$label" "$qm" "$fm" "$dm" "$(ratio "$qm" "$fm")" "$(ratio "$qm" "$dm")" $((${rm%.*} / 1024))
}

echo "scan + classify (quillmark-cli PATH) vs find -printf '%s %p\\n' and du -a:"
check_totals "$history"
check_totals "$flat"
compare_scan "tree, one core (taskset)" "$history" taskset -c "$pin"
compare_scan "tree, all cores" "$history"
compare_scan "flat, all cores" "$flat"
echo

# Deletion on fresh copies. The delete list comes from the program itself;
# deletion alone is a --delete run minus a scan-only run, each on its copy.
echo "deletion (fresh copies of the tree) vs xargs -0 rm -f of the same delete list:"
"$cli" --paths "$history" | awk '/^== /{list = $2; next} list == "delete" && !/:/' >"$work/delete.list"
echo "  delete list: $(wc -l <"$work/delete.list") files"
fresh_copy() {
  rm -rf "$work/copy"
  mkdir "$work/copy"
  cp -a --sparse=always "$history" "$work/copy/History"
  sync
}
del=() rm_times=()
deletion_runs=$(((runs + 1) / 2))
for ((i = 0; i < deletion_runs; ++i)); do
  fresh_copy
  timed "$work/t" "$cli" "$work/copy/History"
  scan_only=$(cut -d' ' -f1 "$work/t")
  fresh_copy
  timed "$work/t" "$cli" --delete "$work/copy/History"
  with_delete=$(cut -d' ' -f1 "$work/t")
  del+=("$(awk -v a="$with_delete" -v b="$scan_only" 'BEGIN {print a - b}')")
  fresh_copy
  sed "s|^$history/|$work/copy/History/|" "$work/delete.list" | tr '\n' '\0' >"$work/delete.nul"
  timed "$work/t" xargs -0 rm -f <"$work/delete.nul"
  rm_times+=("$(cut -d' ' -f1 "$work/t")")
  left=$(find "$work/copy/History" -type f | wc -l)
  [ "$left" -eq "$((files - $(wc -l <"$work/delete.list")))" ] || { echo "rm left $left files" >&2; exit 1; }
done
rm -rf "$work/copy"
dm=$(printf '%s\n' "${del[@]}" | median)
rmm=$(printf '%s\n' "${rm_times[@]}" | median)
printf '  deletion alone %6.2f s  xargs rm -f %6.2f s  ratio %sx (%d runs)\n' "$dm" "$rmm" "$(ratio "$dm" "$rmm")" "$deletion_runs"
echo
fi

# The window, on a virtual X display with no window manager.
if [ ! -x "$probe" ] || ! command -v xvfb-run >/dev/null; then
  echo "window: skipped (needs xvfb-run and the probe, built with libxdamage-dev)"
  exit 0
fi
cat >"$work/window.sh" <<EOF
set -euo pipefail
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_RUNTIME_DIR=$work/xdg
mkdir -p -m 700 "\$XDG_RUNTIME_DIR"
# Each run in a fresh window; the window's peak RSS read before it closes.
for folder in "$history" "$flat"; do
  for ((i = 0; i < $runs; ++i)); do
    "$bin/quillmark" >/dev/null 2>&1 &
    pid=\$!
    "$bin/window_probe" wait Quillmark 30 >/dev/null
    # Inside the source list (client 8,21 to 324,301).
    result=\$("$probe" drop Quillmark \$pid 160 160 "\$folder")
    echo "drop \$folder \$result peak_rss_kib \$(awk '\$1 == "VmHWM:" {print \$2}' /proc/\$pid/status)"
    "$bin/window_probe" close Quillmark >/dev/null 2>&1 || true
    for s in \$(seq 100); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
    kill \$pid 2>/dev/null || true
    wait \$pid 2>/dev/null || true
  done
done
EOF
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/window.sh" >"$work/window.out" 2>"$work/window.err" ||
  { cat "$work/window.err" >&2; exit 1; }
startup_bench "$work" $((runs * 2))
# Fields of a drop line: "drop FOLDER probes N longest_stall_ms S run_ms R
# run_end_to_last_damage_ms D longest_stall_at_ms A drop_to_finished_ms F
# peak_rss_kib K".
echo "window during a dropped run (Xvfb; medians of $runs runs, each in a fresh window):"
echo "  stall: the longest answer to a _NET_WM_PING sent every 10 ms from the drop to"
echo "  the run's end and last paint (one at a time, from an X client apart from the"
echo "  drag source); drop: from the drop to the window's XdndFinished"
for folder in "$history" "$flat"; do
  field() { awk -v f="$folder" -v n="$1" '$1 == "drop" && $2 == f {print $n}' "$work/window.out"; }
  worst=$(awk -v f="$folder" '$1 == "drop" && $2 == f && $6 + 0 >= w + 0 {w = $6; at = $12} END {print w " ms, " at " ms after the drop"}' "$work/window.out")
  printf '  %s\n    longest stall %s ms (worst %s), drop %s ms, run %s ms, run end -> last paint %s ms, window peak RSS %d MiB\n' \
    "$folder" "$(field 6 | median)" "$worst" \
    "$(field 14 | median)" "$(field 8 | median)" "$(field 10 | median)" $(($(field 16 | median | cut -d. -f1) / 1024))
done

#!/usr/bin/env bash
# Whole-process bench of Quillmark against the system's own tools and gdu, a
# parallel disk-usage walker, on a History tree of sparse files.
#
#   scripts/bench.sh [--quick] [--tree backup|deep] [--scan | --window |
#                    --startup | --profile | --deletion] [--no-cold] [--runs N]
#                    [--cache DIR]
#
# --quick uses 100,000 files instead of 1,000,000. --tree chooses the tree:
# backup (default), an even grid of folders with names in 1 to 8 versions
# (tools/bench/make_tree.py), or deep, chains of narrow folders up to 40
# deep, heavy-tailed folder sizes, names of a few to 240 bytes in 1 to 400
# versions, some not UTF-8 (tools/bench/make_deep_tree.py). --scan measures
# the scans and their memory alone (no deletion, no window), to rerun noisy
# figures quickly. --window measures the window alone (start-up and dropped
# runs), not the scan and deletion.
# --startup measures only the start-up to the first mapped window and to its
# first paint (no tree needed), 2 x N pairs. --deletion measures only the
# window during a deletion from the delete button: the longest stall of its
# event loop from the confirmation's OK to the end box, on a copy of the tree
# (N runs). --profile records one
# quillmark-cli run of the tree on one core with perf (cpu-clock samples, so
# it works without hardware counters), prints the costliest functions and
# leaves perf.data in the cache folder. --no-cold leaves out the cold-cache
# runs, which otherwise need root (they write /proc/sys/vm/drop_caches before
# each run and are skipped, with a note, where that is not allowed). The
# tree is generated once into the cache folder (default:
# ../<worktree>-bench-cache, outside the repository; $QM_BENCH_CACHE
# overrides) and reused. Each comparison runs its rivals in turn, after one
# warm-up of each (none on a cold cache), and reports medians; every figure
# carries the 1-minute load average when it was taken. The run ends with
# each figure against its target. $QM_BENCH_BIN names a folder of built
# programs to measure instead of this tree's build (to compare two builds).
# gdu comes from `scripts/deps.sh bench`; without it its column is empty.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
# The bench reads the program's own texts (the read-outs, the boxes' titles).
export LANGUAGE=zh_CN

files=1000000
runs=5
window_only=0
scan_only=0
startup_only=0
profile_only=0
cold=1
tree_kind=backup
deletion_only=0
cache=${QM_BENCH_CACHE:-$(dirname "$repo")/$(basename "$repo")-bench-cache}
usage="usage: scripts/bench.sh [--quick] [--tree backup|deep] [--scan | --window | --startup | --profile | --deletion] [--no-cold] [--runs N] [--cache DIR]"
while (($#)); do
  case $1 in
    --quick) files=100000; runs=3 ;;
    --tree)
      case ${2:-} in backup | deep) tree_kind=$2 ;; *) echo "$usage" >&2; exit 2 ;; esac
      shift ;;
    --scan) scan_only=1 ;;
    --window) window_only=1 ;;
    --startup) startup_only=1 ;;
    --deletion) deletion_only=1 ;;
    --profile) profile_only=1 ;;
    --no-cold) cold=0 ;;
    --runs) runs=$2; shift ;;
    --cache) cache=$2; shift ;;
    *) echo "$usage" >&2; exit 2 ;;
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
# a / b, or nothing when either is missing.
ratio_if() { if [ -n "$1" ] && [ -n "$2" ]; then ratio "$1" "$2"; fi; }
# Bytes a file: peak KiB p above the baseline's e, over n files.
per_file() { awk -v p="$1" -v e="$2" -v n="$3" 'BEGIN {printf "%d", (n > 0) ? (p - e) * 1024 / n : 0}'; }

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

case $tree_kind in
  backup) tree=$cache/tree-$files generator=tools/bench/make_tree.py ;;
  deep) tree=$cache/deep-$files generator=tools/bench/make_deep_tree.py ;;
esac
mkdir -p "$cache"
python3 "$generator" "$tree" "$files"
history=$tree/History
flat=$tree/Flat/History
work=$(mktemp -d "$cache/run.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Wall seconds (to the millisecond; time's own are centiseconds) and peak
# RSS (KiB) of a command, its output discarded.
timed() {
  local out=$1 began ended
  shift
  began=$EPOCHREALTIME
  /usr/bin/time -f "%M" -o "$out.rss" "$@" >/dev/null 2>&1
  ended=$EPOCHREALTIME
  echo "$(awk -v a="$began" -v b="$ended" 'BEGIN {printf "%.3f", b - a}') $(cat "$out.rss")" >"$out"
}
load() { cut -d' ' -f1 /proc/loadavg; }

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

# The files the program lists: regular files, outside ".cache" folders, whose
# whole path is UTF-8 (it leaves the others out and says so), each
# "SIZE\n".
listed_sizes() {
  LC_ALL=C.UTF-8 find "$1" -name .cache -prune -o -type f -printf '%s %p\0' |
    LC_ALL=C.UTF-8 grep -zax '.*' | cut -z -d' ' -f1 | tr '\0' '\n'
}
tree_listed=$(listed_sizes "$history" | wc -l)
flat_listed=$(listed_sizes "$flat" | wc -l)

if ((profile_only)); then
  command -v perf >/dev/null || { echo "profile: needs perf (scripts/deps.sh installs linux-perf)" >&2; exit 1; }
  data=$cache/perf-$tree_kind-$files.data
  "$cli" "$history" >/dev/null 2>&1
  rm -f "$data"
  perf record -e cpu-clock -F 2000 -o "$data" -- taskset -c "$pin" "$cli" "$history" >/dev/null 2>"$work/perf.err" ||
    { cat "$work/perf.err" >&2; exit 1; }
  echo "profile of quillmark-cli $history ($tree_listed files listed) on one core (taskset -c $pin), load $(load):"
  echo "cpu-clock samples at 2 kHz, self time by module, then by module and function; the data: $data"
  for sort in dso dso,symbol; do
    perf report -i "$data" --stdio --no-children --sort "$sort" --percent-limit 0.4 2>/dev/null |
      grep -v '^#' | grep -v '^$' | sed -E 's/[[:space:]]+-[[:space:]]+-[[:space:]]*$//; s/[[:space:]]+$//' | head -50
    echo
  done
  exit 0
fi

echo "Quillmark bench: $(date -u '+%F %T UTC'), $cores cores ($(uname -r)), commit $(git rev-parse --short HEAD)"
echo "tree ($tree_kind): $history, $files files ($tree_listed listed); flat: $flat, $((files / 5)) files ($flat_listed listed); $(du -sh "$tree" | cut -f1) on disk"
echo "runs: $runs in turn after one warm-up each (cold cache: no warm-up); medians; load: 1-minute load average; $(uptime)"
echo

# The figures measured against their targets at the end.
declare -A figure=()

if ((window_only == 0)); then
gdu_found=0
if command -v gdu >/dev/null; then gdu_found=1; else echo "gdu: not installed (scripts/deps.sh bench); its column stays empty"; fi

# Scan + classify: count and total must agree with find's over the files the
# program lists, so that every rival did the same work.
check_totals() {
  local name=$1 folder=$2 expected=$3
  "$cli" "$folder" >"$work/$name.out" 2>/dev/null
  local cli_count cli_total find_total
  cli_count=$(awk '/^== /{list = $2; next} list == "source" {n++} END {print n - 1}' "$work/$name.out")
  cli_total=$(sed -n 's/^文件总大小:\([0-9]*\)M$/\1/p' "$work/$name.out")
  find_total=$(listed_sizes "$folder" | awk '{kb += int(($1 + 1023) / 1024)} END {printf "%d", int(kb / 1024)}')
  if [ "$cli_count" != "$expected" ] || [ "$cli_total" != "$find_total" ]; then
    echo "MISMATCH in $folder: quillmark-cli $cli_count files ${cli_total}M, find $expected files ${find_total}M" >&2
    exit 1
  fi
  echo "  $folder: count $cli_count and total ${cli_total}M agree with find"
}

# One timed run of a rival: cli, find, du or gdu, behind an optional prefix.
run_rival() {
  local out=$1 rival=$2 folder=$3
  shift 3
  case $rival in
    cli) timed "$out" "$@" "$cli" "$folder" ;;
    find) timed "$out" "$@" find "$folder" -printf '%s %p\n' ;;
    du) timed "$out" "$@" du -a "$folder" ;;
    gdu) timed "$out" "$@" gdu --config-file /nonexistent -n -p -c -a -s "$folder" ;;
  esac
}
drop_caches() { sync && echo 3 >/proc/sys/vm/drop_caches; }
seconds() { if [ -n "$1" ]; then printf '%.3f s' "$1"; else printf -- '-'; fi; }
ratio_of() { if [ -n "$1" ] && [ -n "$2" ]; then printf '%sx' "$(ratio "$1" "$2")"; else printf -- '-'; fi; }

# compare_scan KEY LABEL FOLDER COLD [PREFIX...]: the rivals in turn, runs
# times (on a cold cache each run after dropping the caches, du left out).
compare_scan() {
  local key=$1 label=$2 folder=$3 cold_cache=$4
  shift 4
  local rivals=(cli find) rounds=$runs
  if ((cold_cache)); then rounds=$(((runs + 1) / 2)); else rivals+=(du); fi
  ((gdu_found)) && rivals+=(gdu)
  declare -A taken=()
  local rival i secs kib rss=()
  if ((cold_cache == 0)); then
    for rival in "${rivals[@]}"; do run_rival "$work/t" "$rival" "$folder" "$@"; done
  fi
  for ((i = 0; i < rounds; ++i)); do
    for rival in "${rivals[@]}"; do
      ((cold_cache)) && drop_caches
      run_rival "$work/t" "$rival" "$folder" "$@"
      read -r secs kib <"$work/t"
      taken[$rival]+="$secs "
      [ "$rival" = cli ] && rss+=("$kib")
    done
  done
  declare -A med=()
  for rival in "${rivals[@]}"; do med[$rival]=$(printf '%s\n' ${taken[$rival]} | median); done
  local peak
  peak=$(printf '%s\n' "${rss[@]}" | median)
  figure[$key/cli]=${med[cli]} figure[$key/find]=${med[find]} figure[$key/gdu]=${med[gdu]:-}
  figure[$key/rss]=${peak%.*}
  printf '  %-27s %8s %8s %8s %8s  %6s %6s %6s  %5d MiB  %s\n' "$label" \
    "$(seconds "${med[cli]}")" "$(seconds "${med[find]}")" "$(seconds "${med[du]:-}")" "$(seconds "${med[gdu]:-}")" \
    "$(ratio_of "${med[cli]}" "${med[find]}")" "$(ratio_of "${med[cli]}" "${med[gdu]:-}")" \
    "$(ratio_of "${med[cli]}" "${med[du]:-}")" $((${peak%.*} / 1024)) "$(load)"
}

echo "scan + classify (quillmark-cli PATH) vs find -printf '%s %p\\n', du -a and gdu -n -a -s:"
check_totals tree "$history" "$tree_listed"
check_totals flat "$flat" "$flat_listed"
printf '  %-27s %8s %8s %8s %8s  %6s %6s %6s  %9s  %s\n' "" cli find "du -a" gdu cli/find cli/gdu cli/du "cli RSS" load
compare_scan one "tree, one core (taskset)" "$history" 0 taskset -c "$pin"
compare_scan all "tree, all cores" "$history" 0
compare_scan flat "flat, all cores" "$flat" 0
if ((cold == 0)); then
  echo "  cold cache: left out (--no-cold)"
elif ! (drop_caches) 2>/dev/null; then
  echo "  cold cache: skipped, this user may not write /proc/sys/vm/drop_caches (needs root)"
else
  compare_scan cold "tree, all cores, cold cache" "$history" 1
fi

# Peak memory a listed file above a run of an empty History folder.
mkdir -p "$work/empty/History"
empty_rss=()
for ((i = 0; i < runs; ++i)); do
  timed "$work/t" "$cli" "$work/empty/History"
  empty_rss+=("$(cut -d' ' -f2 "$work/t")")
done
empty_peak=$(printf '%s\n' "${empty_rss[@]}" | median)
figure[cli_bytes]=$(per_file "${figure[all/rss]}" "$empty_peak" "$tree_listed")
printf '  peak memory above an empty run (%d MiB): tree %d bytes a file, flat %d bytes a file (all cores)\n' \
  $((${empty_peak%.*} / 1024)) "${figure[cli_bytes]}" "$(per_file "${figure[flat/rss]}" "$empty_peak" "$flat_listed")"
echo
fi

if ((window_only == 0 && scan_only == 0)); then
# Deletion on fresh copies: deletion alone is a --delete run minus a
# scan-only run, each on its copy. The files the program deleted (the first
# copy's files before and after, compared byte for byte) are then deleted by
# xargs -0 rm -f on a third copy.
echo "deletion (fresh copies of the tree) vs xargs -0 rm -f of the same files:"
fresh_copy() {
  rm -rf "$work/copy"
  mkdir "$work/copy"
  cp -a --sparse=always "$history" "$work/copy/History"
  sync
}
copy_files() { find "$work/copy/History" -type f -print0 | LC_ALL=C sort -z; }
cli_deletes=$(awk '/^== /{list = $2; next} list == "delete" {n++} END {print n - 1}' "$work/tree.out")
del=() rm_times=()
deletion_runs=$(((runs + 1) / 2))
for ((i = 0; i < deletion_runs; ++i)); do
  fresh_copy
  timed "$work/t" "$cli" "$work/copy/History"
  scan_secs=$(cut -d' ' -f1 "$work/t")
  fresh_copy
  ((i == 0)) && copy_files >"$work/before.nul"
  timed "$work/t" "$cli" --delete "$work/copy/History"
  with_delete=$(cut -d' ' -f1 "$work/t")
  if ((i == 0)); then
    copy_files | LC_ALL=C comm -z -23 "$work/before.nul" - >"$work/delete.nul"
    deleted=$(tr -cd '\0' <"$work/delete.nul" | wc -c)
    [ "$deleted" -eq "$cli_deletes" ] || { echo "quillmark-cli --delete deleted $deleted files, its list has $cli_deletes" >&2; exit 1; }
    echo "  delete list: $deleted files"
  fi
  del+=("$(awk -v a="$with_delete" -v b="$scan_secs" 'BEGIN {print a - b}')")
  fresh_copy
  timed "$work/t" xargs -0 rm -f <"$work/delete.nul"
  rm_times+=("$(cut -d' ' -f1 "$work/t")")
  left=$(find "$work/copy/History" -type f | wc -l)
  [ "$left" -eq "$(($(tr -cd '\0' <"$work/before.nul" | wc -c) - deleted))" ] || { echo "rm left $left files" >&2; exit 1; }
done
rm -rf "$work/copy"
figure[delete]=$(printf '%s\n' "${del[@]}" | median)
figure[rm]=$(printf '%s\n' "${rm_times[@]}" | median)
printf '  deletion alone %6.2f s  xargs rm -f %6.2f s  ratio %sx (%d runs)  load %s\n' \
  "${figure[delete]}" "${figure[rm]}" "$(ratio "${figure[delete]}" "${figure[rm]}")" "$deletion_runs" "$(load)"
echo
fi

# One line a figure: the measured value, its target (at most), their ratio.
against() {
  local label=$1 value=$2 bound=$3 unit=$4
  if [ -z "$value" ]; then
    printf '  %-34s %10s   target <= %s%s\n' "$label" "-" "$bound" "$unit"
    return
  fi
  awk -v l="$label" -v v="$value" -v b="$bound" -v u="$unit" 'BEGIN {
    printf "  %-34s %10s   target <= %s%s   %.2f of the target  %s\n", l, sprintf(u == " B" ? "%d%s" : "%.2f%s", v, u),
      b, u, v / b, (v <= b) ? "met" : "NOT MET" }'
}
targets() {
  echo "against the targets:"
  if ((window_only == 0)); then
    against "all cores, hot: cli / gdu" "$(ratio_if "${figure[all/cli]}" "${figure[all/gdu]}")" 1.0 x
    against "all cores, hot: cli / find" "$(ratio "${figure[all/cli]}" "${figure[all/find]}")" 0.25 x
    against "all cores, cold: cli / gdu" "$(ratio_if "${figure[cold/cli]:-}" "${figure[cold/gdu]:-}")" 1.0 x
    against "one core: cli / find" "$(ratio "${figure[one/cli]}" "${figure[one/find]}")" 1.1 x
    against "cli peak memory, bytes a file" "${figure[cli_bytes]}" 100 " B"
    ((scan_only)) || against "deletion / xargs rm -f" "$(ratio "${figure[delete]}" "${figure[rm]}")" 0.8 x
  fi
  ((scan_only)) && return
  against "window peak memory, bytes a file" "${figure[window_bytes]:-}" 100 " B"
  against "window longest stall (median)" "${figure[stall]:-}" 16 " ms"
}

if ((scan_only)); then
  targets
  exit 0
fi

# The window, on a virtual X display with no window manager.
if [ ! -x "$probe" ] || ! command -v xvfb-run >/dev/null; then
  echo "window: skipped (needs xvfb-run and the probe, built with libxdamage-dev)"
  targets
  exit 0
fi
# The window's baseline: a small History folder. An empty one would end its
# run before the probe could see the run's thread.
small=$work/small/History
small_files=2000
mkdir -p "$small"
for ((i = 0; i < small_files; ++i)); do : >"$small/f$((i / 4)).~($i).dat"; done
cat >"$work/window.sh" <<EOF
set -euo pipefail
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_RUNTIME_DIR=$work/xdg
mkdir -p -m 700 "\$XDG_RUNTIME_DIR"
# Answers the warning about files left out (names that are not UTF-8) as
# soon as it shows, until told to stop; counts the boxes it closed.
close_warnings() {
  local closed=0
  while [ ! -e "$work/stop" ]; do
    if "$bin/window_probe" wait 警告 1 >/dev/null 2>&1; then
      "$bin/window_probe" close 警告 >/dev/null 2>&1 && closed=\$((closed + 1))
      "$bin/window_probe" wait-gone 警告 5 >/dev/null 2>&1 || true
    fi
  done
  echo \$closed >"$work/closed"
}
# Each run in a fresh window; the window's peak RSS read before it closes.
for folder in "$history" "$flat" "$small"; do
  for ((i = 0; i < $runs; ++i)); do
    "$bin/quillmark" >/dev/null 2>&1 &
    pid=\$!
    "$bin/window_probe" wait Quillmark 30 >/dev/null
    rm -f "$work/stop"
    close_warnings &
    closer=\$!
    # Inside the source list (client 8,21 to 324,301).
    result=\$("$probe" drop Quillmark \$pid 160 160 "\$folder")
    peak=\$(awk '\$1 == "VmHWM:" {print \$2}' /proc/\$pid/status)
    touch "$work/stop"
    wait \$closer
    echo "drop \$folder \$result peak_rss_kib \$peak boxes_closed \$(cat "$work/closed")"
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
# peak_rss_kib K boxes_closed B".
echo "window during a dropped run (Xvfb; medians of $runs runs, each in a fresh window; load $(load)):"
echo "  stall: the longest answer to a _NET_WM_PING sent every 10 ms from the drop to"
echo "  the run's end and last paint (one at a time, from an X client apart from the"
echo "  drag source); drop: from the drop to the window's XdndFinished; a warning box"
echo "  about files left out is closed by the bench as soon as it shows (in the run's time)"
field() { awk -v f="$1" -v n="$2" '$1 == "drop" && $2 == f {print $n}' "$work/window.out"; }
small_peak=$(field "$small" 16 | median)
for folder in "$history" "$flat"; do
  worst=$(awk -v f="$folder" '$1 == "drop" && $2 == f && $6 + 0 >= w + 0 {w = $6; at = $12} END {print w " ms, " at " ms after the drop"}' "$work/window.out")
  listed=$tree_listed
  [ "$folder" = "$flat" ] && listed=$flat_listed
  peak=$(field "$folder" 16 | median)
  bytes=$(per_file "$peak" "$small_peak" $((listed - small_files)))
  printf '  %s\n    longest stall %s ms (worst %s), drop %s ms, run %s ms, run end -> last paint %s ms\n' \
    "$folder" "$(field "$folder" 6 | median)" "$worst" \
    "$(field "$folder" 14 | median)" "$(field "$folder" 8 | median)" "$(field "$folder" 10 | median)"
  printf '    window peak RSS %d MiB, %d bytes a file above a %d-file run (%d MiB); warning boxes closed: %s\n' \
    $((${peak%.*} / 1024)) "$bytes" "$small_files" $((${small_peak%.*} / 1024)) "$(field "$folder" 18 | sort -u | paste -sd,)"
  if [ "$folder" = "$history" ]; then
    figure[stall]=$(field "$folder" 6 | median)
    figure[window_bytes]=$bytes
  fi
done
echo
targets

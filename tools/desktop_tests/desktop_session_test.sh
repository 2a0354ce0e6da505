#!/usr/bin/env bash
# A whole session with the shipped quillmark on a virtual X display, driven
# the way a user drives it (xdotool moves the pointer and presses keys), with
# a drag source that offers the History folder as a file manager does:
#
#   start      the window "Quillmark" shows its stored layout; the lists show
#              their stored colours and the captions are drawn
#   drop       onto the source list: the three lists fill
#   drop       onto the delete list: refused, nothing happens
#   menu       right click on the source list, "清空": the lists empty
#   delete     drop again, the delete button, the confirmation answered with
#              Return: the older versions are gone, "处理完毕！" answered too
#   keyboard   Shift+F10 and the Menu key over the focused source list open the context
#              menu; Ctrl+O the folder dialog, which Escape closes
#   trash      "删除到回收站" checked in the menu (and remembered), a new
#              History dropped and deleted: the older versions are in the
#              trash of the session's home
#   close      the program ends with status 0
#   PATH       quillmark started with the folder: the lists fill
#
# Every step waits for what it needs (a window, a report of the drag source,
# pixels of the screen) with a time limit. Screenshots are kept in ARTIFACTS.
#   desktop_session_test.sh QUILLMARK WINDOW_PROBE DRAG_SOURCE SCREEN_PROBE ARTIFACTS MANAGER LANGUAGE
# MANAGER is "none" or the window manager to run ("openbox"); LANGUAGE the
# desktop's, "zh_CN" or "en_US": the window speaks it. Exits 77 (skipped)
# when xdotool or the window manager is not installed.
set -euo pipefail
exe=$1
probe=$2
drag_source=$3
screen=$4
artifacts=$5
manager=$6
export LANGUAGE=$7
# Qt's folder dialog speaks it too.
case $LANGUAGE in
  zh*) notice_title=提示 folder_dialog=查找目录 ;;
  *) notice_title=Notice folder_dialog="Find Directory" ;;
esac

for tool in Xvfb xdotool $([ "$manager" = none ] || echo "$manager"); do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

. "$(dirname "$0")/virtual_display.sh"
. "$(dirname "$0")/test_history.sh"
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/stderr" ] && { echo "quillmark's stderr:" >&2; cat "$work/stderr" >&2; }
  exit 1
}
step() { echo "-- $*"; }

start_desktop_test
rm -rf "$artifacts"
mkdir -p "$artifacts"

if [ "$manager" != none ]; then
  "$manager" --sm-disable >"$work/manager.log" 2>&1 &
  pids+=($!)
  "$probe" wait-wm 20 || fail "$manager did not start"
fi

make_test_history

step "start"
"$exe" >"$work/stdout" 2>"$work/stderr" &
quillmark=$!
pids+=("$quillmark")
read -r _ wx wy ww wh < <("$probe" where Quillmark 30) || fail "no window titled Quillmark appeared"
[ "$ww" -eq 678 ] && [ "$wh" -eq 515 ] || fail "the window's client area is ${ww}x${wh}, not 678x515"
# Without a window manager nothing frames or moves it: it is at its stored place.
if [ "$manager" = none ] && { [ "$wx" -ne 50 ] || [ "$wy" -ne 50 ]; }; then
  fail "the window is at $wx,$wy, not at 50,50"
fi

# Places in the window (client coordinates of the stored layout).
at() { echo $((wx + $1)) $((wy + $2)); }
# The first row of a list, where its first item is drawn; a patch of its
# empty lower part, where only its background shows.
source_row=$(at 10 23)
delete_row=$(at 339 22)
keep_row=$(at 9 323)
row_size="200 13"
wait_pixels() { "$screen" wait "$@" 2>/dev/null >/dev/null; }
grab() { "$screen" grab "$artifacts/$1" "$wx" "$wy" "$ww" "$wh" 2>/dev/null || fail "no screenshot $1"; }

# The first paint may come a little after the window is mapped.
for patch in "$(at 20 200) 280 80 ececec" "$(at 350 200) 300 80 ececec" "$(at 20 400) 600 60 000000"; do
  read -r px py pw ph colour <<<"$patch"
  wait_pixels "$px" "$py" "$pw" "$ph" "$colour" 0 at-least $((pw * ph)) 20 ||
    fail "the list at $px,$py does not show its stored background #$colour"
done
for label in "$(at 10 0) 300 18" "$(at 336 0) 80 17" "$(at 8 305) 80 14"; do
  read -r lx ly lw lh <<<"$label"
  wait_pixels "$lx" "$ly" "$lw" "$lh" 000000 90 at-least 40 20 || fail "the caption at $lx,$ly is not drawn"
done
grab start.png
if grep -q '^Quillmark:' "$work/stderr"; then fail "quillmark warned at start-up"; fi

# Each drag has a drag source of its own, right of the window; its reports
# come through a pipe. It is ended once the drop has been taken in.
drags=0
drag_pid=
end_drag_source() {
  exec {drag_reports}<&-
  kill "$drag_pid"
  wait "$drag_pid" 2>/dev/null || true
  "$probe" wait-gone "drag source" 20 || fail "the drag source stayed"
}
start_drag_source() {
  drags=$((drags + 1))
  local reports=$work/drag$drags
  mkfifo "$reports"
  "$drag_source" "$history" $((wx + ww + 60)) $((wy + 40)) >"$reports" 2>>"$work/drag.err" &
  drag_pid=$!
  pids+=("$drag_pid")
  exec {drag_reports}<"$reports"
  read -r _ dx dy dw dh < <("$probe" where "drag source" 20) ||
    fail "the drag source did not appear"
}
expect_report() {
  local line
  while read -r -t 20 -u "$drag_reports" line; do
    echo "   drag source: $line"
    [ "$line" = "$1" ] && return 0
  done
  fail "the drag source did not report \"$1\""
}
# Drags the folder over the source list and then to (x, y); drops it there.
drag_to() {
  local x=$1 y=$2 ending=$3
  start_drag_source
  xdotool mousemove $((dx + dw / 2)) $((dy + dh / 2)) mousedown 1 \
    mousemove $((dx + dw / 2 + 12)) $((dy + dh / 2 + 12))
  expect_report dragging
  xdotool mousemove $(at 160 150)
  expect_report "action copy"
  if [ "$x $y" != "$(at 160 150)" ]; then
    xdotool mousemove "$x" "$y"
    expect_report "action ignore"
  fi
  xdotool mouseup 1
  expect_report "dropped $ending"
}
# Filled: the first item of each list is drawn, and the run has ended (its
# last step makes the read-out of each list its current item, drawn in the
# style's highlight colour).
lists_fill() {
  wait_pixels $source_row $row_size 0000ff 80 at-least 40 20 || fail "the source list did not fill"
  wait_pixels $delete_row $row_size ff0000 80 at-least 40 20 || fail "the delete list did not fill"
  wait_pixels $keep_row $row_size 00ff00 80 at-least 40 20 || fail "the keep list did not fill"
  wait_pixels $delete_row 300 60 308cc6 40 at-least 1000 20 || fail "the run did not end"
}
lists_empty() {
  wait_pixels $source_row $row_size 0000ff 80 at-most 0 20 || fail "the source list did not empty"
  wait_pixels $delete_row $row_size ff0000 80 at-most 0 20 || fail "the delete list did not empty"
  wait_pixels $keep_row $row_size 00ff00 80 at-most 0 20 || fail "the keep list did not empty"
}

step "drop onto the source list"
drag_to $(at 160 150) copy
lists_fill
end_drag_source
grab window.png

step "drop onto the delete list"
drag_to $(at 500 150) ignore
end_drag_source

step "context menu, clear"
xdotool mousemove $(at 160 200) click 3
read -r _ mx my mw mh < <("$probe" wait-popup 20) || fail "no context menu opened"
# Its first item clears the lists.
xdotool mousemove $((mx + mw / 2)) $((my + mh / 4)) click 1
lists_empty

step "context menu from the keyboard, the folder dialog from Ctrl+O"
xdotool mousemove $(at 160 200) click 1
xdotool key shift+F10
"$probe" wait-popup 20 >/dev/null || fail "Shift+F10 over the focused source list opened no context menu"
xdotool key Escape
xdotool key Menu
"$probe" wait-popup 20 >/dev/null || fail "the Menu key over the focused source list opened no context menu"
xdotool key Escape
xdotool key ctrl+o
"$probe" where "$folder_dialog" 20 >/dev/null || fail "Ctrl+O opened no folder dialog"
"$probe" focus "$folder_dialog"
xdotool key Escape
"$probe" wait-gone "$folder_dialog" 20 || fail "the folder dialog stayed"
lists_empty

step "delete"
drag_to $(at 160 150) copy
lists_fill
end_drag_source
confirm_deletion
lists_empty

step "context menu, to the trash; a deletion to the trash"
make_test_history
xdotool mousemove $(at 160 200) click 3
read -r _ mx my mw mh < <("$probe" wait-popup 20) || fail "no context menu opened"
# The third item: "删除到回收站", a check item, remembered in the settings.
xdotool mousemove $((mx + mw / 2)) $((my + mh * 5 / 6)) click 1
settings=$HOME/.config/quillmark.ini
for _ in $(seq 100); do grep -qsx 'deleteToTrash=1' "$settings" && break; sleep 0.2; done
grep -qsx 'deleteToTrash=1' "$settings" || fail "the choice of the trash was not remembered"
drag_to $(at 160 150) copy
lists_fill
end_drag_source
confirm_deletion
lists_empty
for trashed in "plan.~(1).dat" "plan.~(3).dat"; do
  [ -e "$HOME/.local/share/Trash/files/$trashed" ] || fail "$trashed is not in the trash"
  [ -e "$HOME/.local/share/Trash/info/$trashed.trashinfo" ] || fail "$trashed has no record in the trash"
done

step "close"
"$probe" close Quillmark || fail "the window could not be closed"
"$probe" wait-gone Quillmark 20 || fail "the window stayed"
status=0
wait "$quillmark" || status=$?
[ "$status" -eq 0 ] || fail "quillmark ended with status $status"
if grep -q '^Quillmark:' "$work/stderr"; then fail "quillmark warned"; fi
step "quillmark PATH"
make_test_history
"$exe" "$history/" >"$work/stdout" 2>"$work/stderr" &
quillmark=$!
pids+=("$quillmark")
read -r _ wx wy ww wh < <("$probe" where Quillmark 30) || fail "no window titled Quillmark appeared"
lists_fill
"$probe" close Quillmark || fail "the window could not be closed"
"$probe" wait-gone Quillmark 20 || fail "the window stayed"
wait "$quillmark" || fail "quillmark PATH ended with status $?"

echo "desktop session ($manager window manager) passed; screenshots in $artifacts"

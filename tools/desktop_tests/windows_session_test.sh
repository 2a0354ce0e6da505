#!/usr/bin/env bash
# The Windows quillmark.exe under wine64 on a virtual X display, driven the
# way a user drives it, with the Linux desktop tests' drag source (Wine hands
# its text/uri-list drop to the window as WM_DROPFILES):
#
#   start      a window "Quillmark" of the stored client size appears; the
#              lists show their stored backgrounds
#   drop       the History folder onto the source list: the three lists fill
#   menu       right click on the source list, "清空": the lists empty
#   delete     drop again, the delete button, the confirmation answered with
#              Return: the older versions are gone, the newest kept;
#              "处理完毕！" answered too
#   moved      another program renames the History folder the window's
#              last run holds, and moves it back: neither is refused
#   close      the program ends with status 0
#   PATH       quillmark.exe started with the folder: the lists fill; Shift+F10
#              over the focused source list opens the context menu
#   144 dpi    started again with the desktop at 144 DPI: the window is 1.5
#              times its stored size, the lists' backgrounds where the
#              stored layout puts them, scaled
#
#   windows_session_test.sh QUILLMARK_EXE WINDOW_PROBE DRAG_SOURCE SCREEN_PROBE ARTIFACTS
#
# WINEPREFIX names the prefix to use, whose wineserver is already running
# (scripts/test_windows.sh starts it); LOCPATH may hold a generated
# zh_CN.UTF-8 locale, the one in which Wine shows the Chinese texts. The test
# tree holds plain files only: Wine deletes the target of a symbolic link.
set -euo pipefail
exe=$1
probe=$2
drag_source=$3
screen=$4
artifacts=$5
wine=${WINE64:-/usr/lib/wine/wine64}

for tool in Xvfb xdotool "$wine"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

. "$(dirname "$0")/virtual_display.sh"
. "$(dirname "$0")/test_history.sh"
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/stderr" ] && { echo "quillmark.exe's stderr:" >&2; tail -20 "$work/stderr" >&2; }
  exit 1
}
step() { echo "-- $*"; }

start_desktop_test
rm -rf "$artifacts"
mkdir -p "$artifacts"
export LANG=zh_CN.UTF-8 WINEDEBUG=-all

make_test_history

# Wine's DPI (the desktop's LogPixels): 96 unless a step sets another.
dpi_key='HKCU\Control Panel\Desktop'
set_dpi() {
  if [ "$1" = 96 ]; then
    "$wine" reg delete "$dpi_key" /v LogPixels /f >/dev/null 2>&1 || true
  else
    "$wine" reg add "$dpi_key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  fi
}
set_dpi 96
trap 'set_dpi 96; end_desktop_test' EXIT

step "start"
"$wine" "$exe" >"$work/stdout" 2>"$work/stderr" &
quillmark=$!
pids+=("$quillmark")
read -r _ wx wy ww wh < <("$probe" where Quillmark 60) || fail "no window titled Quillmark appeared"
# Without a window manager Wine draws the frame itself, inside the X window:
# the client area sits within it, below the caption.
client_width=678 client_height=515
[ "$ww" -ge $client_width ] && [ "$wh" -ge $client_height ] ||
  fail "the window is ${ww}x${wh}, smaller than its client area ${client_width}x${client_height}"
border=$(((ww - client_width) / 2))
cx=$((wx + border)) cy=$((wy + wh - client_height - border))
at() { echo $((cx + $1)) $((cy + $2)); }
wait_pixels() { "$screen" wait "$@" 2>/dev/null >/dev/null; }
grab() { "$screen" grab "$artifacts/$1" "$wx" "$wy" "$ww" "$wh" 2>/dev/null || fail "no screenshot $1"; }
grab_delete_screen() { grab delete.png; }

for patch in "$(at 20 200) 280 80 ececec" "$(at 350 200) 300 80 ececec" "$(at 20 400) 600 60 000000"; do
  read -r px py pw ph colour <<<"$patch"
  wait_pixels "$px" "$py" "$pw" "$ph" "$colour" 0 at-least $((pw * ph)) 20 ||
    { grab start.png; fail "the list at $px,$py does not show its stored background #$colour"; }
done
grab start.png
if grep -q '^Quillmark:' "$work/stderr"; then fail "quillmark.exe warned at start-up"; fi

# Places the lists draw their first item in, and the highlight colour in
# which a list draws its current item.
source_row=$(at 12 24) delete_row=$(at 341 23) keep_row=$(at 11 324) row_size="200 12"
highlight=$("$wine" reg query 'HKCU\Control Panel\Colors' /v Hilight 2>/dev/null | tr -d '\r' |
  awk '/Hilight/ { printf "%02x%02x%02x", $(NF - 2), $(NF - 1), $NF }')

expect_report() {
  local line
  while read -r -t 20 -u "$drag_reports" line; do
    echo "   drag source: $line"
    [ "$line" = "$1" ] && return 0
  done
  fail "the drag source did not report \"$1\""
}
# Drags the History folder from a drag source of its own onto the source
# list, and waits until the run it starts has filled the lists and ended.
drags=0
drop_history() {
  drags=$((drags + 1))
  local reports=$work/drag$drags
  mkfifo "$reports"
  QT_QPA_PLATFORM=xcb "$drag_source" "$history" $((wx + ww + 60)) $((wy + 40)) >"$reports" 2>>"$work/drag.err" &
  drag_pid=$!
  pids+=("$drag_pid")
  exec {drag_reports}<"$reports"
  read -r _ dx dy dw dh < <("$probe" where "drag source" 20) || fail "the drag source did not appear"
  xdotool mousemove $((dx + dw / 2)) $((dy + dh / 2)) mousedown 1 \
    mousemove $((dx + dw / 2 + 12)) $((dy + dh / 2 + 12))
  expect_report dragging
  xdotool mousemove $(at 150 150)
  xdotool mousemove $(at 160 160)
  expect_report "action copy"
  xdotool mouseup 1
  expect_report "dropped copy"
  # Filled: the first item of each list is drawn in its colour; the run has
  # ended when the delete list's last line, its size read-out, is its
  # current item.
  wait_pixels $source_row $row_size 0000ff 80 at-least 20 20 || { grab drop.png; fail "the source list did not fill"; }
  wait_pixels $delete_row $row_size ff0000 80 at-least 20 20 || { grab drop.png; fail "the delete list did not fill"; }
  wait_pixels $keep_row $row_size 00ff00 80 at-least 20 20 || { grab drop.png; fail "the keep list did not fill"; }
  wait_pixels $(at 339 20) 300 80 "${highlight:-3096fa}" 40 at-least 1000 20 ||
    { grab drop.png; fail "the run did not end"; }
  exec {drag_reports}<&-
  kill "$drag_pid" 2>/dev/null || true
  wait "$drag_pid" 2>/dev/null || true
}

step "drop onto the source list"
drop_history
grab window.png

step "context menu, 清空"
xdotool mousemove $(at 160 200) click 3
read -r _ mx my mw mh < <("$probe" wait-popup 20) || { grab menu.png; fail "no context menu opened"; }
# Its first item clears the lists.
xdotool mousemove $((mx + mw / 2)) $((my + mh / 4)) click 1
wait_pixels $source_row $row_size 0000ff 80 at-most 0 20 || { grab menu.png; fail "the source list did not empty"; }
wait_pixels $delete_row $row_size ff0000 80 at-most 0 20 || fail "the delete list did not empty"
wait_pixels $keep_row $row_size 00ff00 80 at-most 0 20 || fail "the keep list did not empty"

step "drop again"
drop_history

step "delete"
on_no_confirmation=grab_delete_screen
confirm_deletion
wait_pixels $source_row $row_size 0000ff 80 at-most 0 20 || fail "the source list did not empty"

step "moved"
# Wine's own cmd.exe, a program of its own, as a file manager would.
windows_history="Z:${history//\//\\}"
"$wine" cmd /c move "$windows_history" "$windows_history-moved" >"$work/move.out" 2>&1 ||
  fail "the held History folder could not be renamed: $(tr -d '\r' <"$work/move.out")"
[ -d "$history-moved" ] && [ ! -e "$history" ] || fail "the History folder was not renamed"
"$wine" cmd /c move "$windows_history-moved" "$windows_history" >"$work/move.out" 2>&1 ||
  fail "the History folder could not be renamed back"

step "close"
"$probe" close Quillmark || fail "the window could not be closed"
for _ in $(seq 200); do kill -0 "$quillmark" 2>/dev/null || break; sleep 0.1; done
kill -0 "$quillmark" 2>/dev/null && fail "quillmark.exe did not end after its window closed"
status=0
wait "$quillmark" || status=$?
[ "$status" -eq 0 ] || fail "quillmark.exe ended with status $status"
if grep -q '^Quillmark:' "$work/stderr"; then fail "quillmark.exe warned"; fi
step "quillmark.exe PATH, the context menu from the keyboard"
make_test_history
windows_history=$("$wine" winepath -w "$history" 2>/dev/null | tr -d '\r')
[ -n "$windows_history" ] || fail "winepath gave no Windows path for $history"
"$wine" "$exe" "$windows_history" >"$work/stdout" 2>"$work/stderr" &
quillmark=$!
pids+=("$quillmark")
read -r _ wx wy ww wh < <("$probe" where Quillmark 60) || fail "no window titled Quillmark appeared"
cx=$((wx + border)) cy=$((wy + wh - client_height - border))
source_row=$(at 12 24) delete_row=$(at 341 23) keep_row=$(at 11 324)
wait_pixels $source_row $row_size 0000ff 80 at-least 20 20 || { grab path.png; fail "the source list did not fill"; }
wait_pixels $delete_row $row_size ff0000 80 at-least 20 20 || { grab path.png; fail "the delete list did not fill"; }
xdotool mousemove $(at 160 200) click 1
xdotool key shift+F10
"$probe" wait-popup 20 >/dev/null || { grab path.png; fail "Shift+F10 over the source list opened no context menu"; }
xdotool key Escape
"$probe" close Quillmark || fail "the window could not be closed"
for _ in $(seq 200); do kill -0 "$quillmark" 2>/dev/null || break; sleep 0.1; done
wait "$quillmark" || fail "quillmark.exe PATH ended with status $?"


step "144 dpi"
set_dpi 144
"$wine" "$exe" >"$work/stdout" 2>"$work/stderr" &
quillmark=$!
pids+=("$quillmark")
read -r _ wx wy ww wh < <("$probe" where Quillmark 60) || fail "no window titled Quillmark appeared at 144 dpi"
scaled_width=$((client_width * 3 / 2)) scaled_height=$((client_height * 3 / 2))
frame=$((ww - scaled_width))
[ "$frame" -ge 0 ] && [ "$frame" -le 40 ] && [ "$wh" -ge $scaled_height ] &&
  [ "$wh" -le $((scaled_height + 120)) ] ||
  { grab dpi144.png; fail "at 144 dpi the window is ${ww}x${wh}, not about 1.5 times its client area (${scaled_width}x${scaled_height} inside)"; }
border=$((frame / 2))
cx=$((wx + border)) cy=$((wy + wh - scaled_height - border))
for patch in "$(at 30 300) 420 120 ececec" "$(at 525 300) 450 120 ececec" "$(at 30 600) 900 90 000000"; do
  read -r px py pw ph colour <<<"$patch"
  wait_pixels "$px" "$py" "$pw" "$ph" "$colour" 0 at-least $((pw * ph)) 20 ||
    { grab dpi144.png; fail "at 144 dpi the list at $px,$py does not show its stored background #$colour"; }
done
grab dpi144.png
"$probe" close Quillmark || fail "the window could not be closed at 144 dpi"
for _ in $(seq 200); do kill -0 "$quillmark" 2>/dev/null || break; sleep 0.1; done
kill -0 "$quillmark" 2>/dev/null && fail "quillmark.exe did not end after its window closed at 144 dpi"
wait "$quillmark" || fail "quillmark.exe ended with a failure at 144 dpi"
set_dpi 96
echo "Windows session under wine64 passed; screenshots in $artifacts"

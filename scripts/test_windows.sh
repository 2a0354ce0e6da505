#!/usr/bin/env bash
# Cross-builds the Windows program and runs its tests under wine64 (called by
# `scripts/test.sh windows`).
#
# The build has a Wine prefix of its own (build/windows/wineprefix, made on
# first use) and runs every Windows program of the build and of the tests
# against one persistent wineserver, started here: a server per program
# would make the suite fifty times slower.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh windows
export WINEPREFIX=$PWD/build/windows/wineprefix WINEDEBUG=-all
mkdir -p build/windows
wineserver=/usr/lib/wine/wineserver
# A fresh server: one left from an earlier run (or one that lost its
# background processes) is ended first, and waited for. -p keeps the new one
# up until -k.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
# The server runs in the prefix folder: a fresh build has none yet (wineboot
# fills the empty folder below).
mkdir -p "$WINEPREFIX"
"$wineserver" -p
# The tests that show windows (Wine's windows are X windows) get a virtual
# display of their own, as QM_TEST_DISPLAY; the others run without one.
. tools/desktop_tests/virtual_display.sh
start_virtual_display
windows_display=$DISPLAY
unset DISPLAY
trap 'stop_virtual_display; "$wineserver" -k 2>/dev/null || true; rm -f "${desktop_holder_input:-}"' EXIT
# The first program of a server session starts Wine's own background
# processes (making the prefix first when there is none). They must not
# inherit the output of a program the build runs and waits on, or that wait
# lasts as long as they do: so wineboot starts them here, quietly.
#
# The desktop (explorer.exe) is made by the first program that needs it, with
# that program's display, and ends soon after its last user: one made by a
# test without a display would refuse the window tests' windows while it
# lasts. So the desktop is made here on the window tests' display and held
# for the whole run by a program that stays on it: a cmd.exe that waits for
# input that never comes (the server's end at exit ends it).
DISPLAY=$windows_display /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
desktop_holder_input=$(mktemp -u)
mkfifo "$desktop_holder_input"
exec 7<>"$desktop_holder_input"
DISPLAY=$windows_display /usr/lib/wine/wine64 cmd.exe <"$desktop_holder_input" >/dev/null 2>&1 &
# Windows that no window manager manages: one that closes is gone at once,
# where a managed one waits two seconds for a window manager to answer.
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
cmake --preset windows >/dev/null
cmake --build --preset windows
# On a loaded machine wine64 now and then fails to start a test program at
# all (status 1 at once, nothing printed): a test that fails is run once
# more, and fails the run only when it fails again.
QM_TEST_DISPLAY=$windows_display ctest --preset windows -j "$(nproc)" --repeat until-pass:2

# quillmark-cli.exe ends every one of 200 runs over 10,000 files.
tools/cli/repeated_exit_win32_test.sh build/windows/bin/quillmark-cli.exe 200

# The image generator under Wine writes the image the Linux one writes.
if [[ -f build/default/app/program_image.c ]]; then
  cmp build/windows/app/program_image.c build/default/app/program_image.c
  echo "The Windows image generator wrote the same program_image.c as the Linux one."
fi

# The shipped quillmark.exe used as a user would (tools/desktop_tests/
# windows_session_test.sh), driven by the Linux desktop tests' X11 tools,
# in Chinese: the zh_CN.UTF-8 locale is generated into the build folder.
if [[ ! -x build/default/bin/drag_source ]]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target window_probe drag_source screen_probe
fi
export LOCPATH=$PWD/build/windows/locale
[[ -d $LOCPATH/zh_CN.UTF-8 ]] || { mkdir -p "$LOCPATH" && localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8"; }
tools/desktop_tests/windows_session_test.sh build/windows/bin/quillmark.exe build/default/bin/window_probe \
  build/default/bin/drag_source build/default/bin/screen_probe build/windows/tools/desktop_tests/artifacts

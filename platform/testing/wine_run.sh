#!/bin/sh
# Runs one Windows program under Wine for the build or a test and ends when
# the program ends, with its status and its output.
#
# The programs that Wine starts in the background (services.exe,
# winedevice.exe and the rest of a server session's first start, explorer.exe
# for a desktop, conhost.exe for a console) keep the Unix standard error of
# the program that started them, for Wine's own messages, as long as they
# run: up to the server's end. A caller that reads a program's output from a
# pipe until its end (ctest) would wait that long. So the program writes into
# files that no one waits on, and they are passed on once it has exited.
#   wine_run.sh WINE PROGRAM [ARGUMENT...]
out=$(mktemp) || exit 1
err=$(mktemp) || { rm -f "$out"; exit 1; }
"$@" >"$out" 2>"$err"
status=$?
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit "$status"

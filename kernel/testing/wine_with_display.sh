#!/bin/sh
# Runs a Windows test program that shows windows: under Wine they are X
# windows, on the display that the test run sets aside for them
# (QM_TEST_DISPLAY, which scripts/test_windows.sh starts). The other tests
# run without a display, so that a program that reports a failure in a
# message box ends instead of waiting for an answer. Without
# QM_TEST_DISPLAY the program gets no display, and its window tests skip;
# with it, a window that cannot be made fails them.
DISPLAY=${QM_TEST_DISPLAY:-} exec "$@"

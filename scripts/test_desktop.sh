#!/usr/bin/env bash
# Runs the whole test suite again as on a desktop machine (called by
# `scripts/test.sh desktop`): with the packages every desktop has (a session
# bus on demand, the accessibility bus), in English (en_US.UTF-8, generated
# into the build folder), both outside a session bus, as from a terminal over
# ssh or a CI job, where the first window starts one, and inside one, as in a
# desktop session. The default and the ThreadSanitizer configurations.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh desktop
export LOCPATH=$PWD/build/locale
[[ -d $LOCPATH/en_US.UTF-8 ]] || { mkdir -p "$LOCPATH" && localedef -i en_US -f UTF-8 "$LOCPATH/en_US.UTF-8"; }
export LANG=en_US.UTF-8 QT_QPA_PLATFORM=offscreen
unset LANGUAGE LC_ALL LC_MESSAGES
for preset in default tsan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "== $preset, no session bus"
  env -u DBUS_SESSION_BUS_ADDRESS ctest --preset "$preset" -j "$(nproc)"
  echo "== $preset, in a session bus"
  dbus-run-session -- ctest --preset "$preset" -j "$(nproc)"
done

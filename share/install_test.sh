#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs both programs from
# there: quillmark (stripped, no display: it must unpack its runtime and say
# so in one line) and quillmark-cli (finding its modules beside itself in the
# prefix) on a small History folder. Checks the desktop entry with
# desktop-file-validate; skips (77) without it.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
command -v desktop-file-validate >/dev/null || { echo "SKIP: desktop-file-validate is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; fail "cmake --install failed"; }

for file in bin/quillmark bin/quillmark-cli lib/quillmark/quillmark-cli lib/quillmark/krnln.fnr \
            lib/quillmark/edroptarget.qml lib/quillmark/EThread.qml lib/quillmark/iext.qml \
            share/applications/quillmark.desktop share/icons/hicolor/scalable/apps/quillmark.svg \
            share/man/man1/quillmark.1 share/man/man1/quillmark-cli.1; do
  [ -e "$prefix/$file" ] || fail "$file was not installed"
done
desktop-file-validate "$prefix/share/applications/quillmark.desktop" || fail "the desktop entry is not valid"
if readelf -S "$prefix/bin/quillmark" | grep -qE '\.symtab|\.debug_'; then
  fail "bin/quillmark is not stripped"
fi

# The installed program, away from the build: no display, so one line and status 1.
mkdir -m 700 "$work/runtime"
status=0
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY= XDG_RUNTIME_DIR="$work/runtime" \
  "$prefix/bin/quillmark" >"$work/out" 2>&1 || status=$?
[ "$status" -eq 1 ] || { cat "$work/out" >&2; fail "installed quillmark ended with status $status, not 1"; }
grep -q '^Quillmark: no display is available' "$work/out" || { cat "$work/out" >&2; fail "installed quillmark did not start its runtime"; }
[ -f "$(find "$work/runtime" -name krnln.fnr | head -1)" ] || fail "installed quillmark unpacked no kernel"

history=$work/Work/History
mkdir -p "$history"
echo x >"$history/a.~(1).dat"
echo x >"$history/a.~(2).dat"
"$prefix/bin/quillmark-cli" --version | grep -q '^quillmark-cli [0-9]' || fail "quillmark-cli --version"
(cd / && LANGUAGE=zh_CN "$prefix/bin/quillmark-cli" "$history") >"$work/lists" 2>&1 || { cat "$work/lists" >&2; fail "installed quillmark-cli failed"; }
expected=$'== source ==\na.~(1).dat\na.~(2).dat\n文件总大小:0M\n== keep ==\na.~(2).dat\n保留文件大小:0M\n== delete ==\na.~(1).dat\n待删除大小:0M'
[ "$(cat "$work/lists")" = "$expected" ] || { cat "$work/lists" >&2; fail "installed quillmark-cli printed other lists"; }
echo "installed into a prefix; both programs ran from there"

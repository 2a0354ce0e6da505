#!/usr/bin/env bash
# The shipped quillmark on a machine whose fonts cannot draw its Chinese
# texts (fontconfig sees only the DejaVu fonts): it still shows its window,
# and says once on stderr which package to install.
#   missing_font_test.sh QUILLMARK WINDOW_PROBE
set -euo pipefail
exe=$1
probe=$2
latin=/usr/share/fonts/truetype/dejavu
[ -d "$latin" ] || { echo "SKIP: no DejaVu fonts at $latin"; exit 77; }

. "$(dirname "$0")/virtual_display.sh"
start_desktop_test
cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$latin</dir><cachedir>$work/font-cache</cachedir></fontconfig>
CONF

FONTCONFIG_FILE=$work/fonts.conf "$exe" >"$work/stdout" 2>"$work/stderr" &
pid=$!
pids+=("$pid")
"$probe" wait Quillmark 30 >/dev/null || { cat "$work/stderr" >&2; echo "FAIL: no window appeared" >&2; exit 1; }
"$probe" close Quillmark
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || { echo "FAIL: quillmark ended with status $status" >&2; exit 1; }
warnings=$(grep -c '^Quillmark: no installed font can draw' "$work/stderr" || true)
if [ "$warnings" -ne 1 ] || ! grep -q 'apt-get install fonts-wqy-microhei$' "$work/stderr"; then
  echo "FAIL: expected one warning naming fonts-wqy-microhei, got:" >&2
  cat "$work/stderr" >&2
  exit 1
fi
echo "without a font for its texts quillmark said so once: $(grep '^Quillmark:' "$work/stderr")"

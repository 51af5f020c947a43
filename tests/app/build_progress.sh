#!/usr/bin/env bash
# While a model of many small parts builds at depth 8 (several seconds), the window
# shows the progress bar; q then cancels the build and ends the program with status
# 0 at once, before any construction time is reported.
set -u
program=$1
grab=$2
make_parts=$3
source "$(dirname "$0")/window_helpers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$make_parts" "$work/parts.obj" --parts 150 --size 0.07 || { echo "no model"; exit 1; }
"$program" "$work/parts.obj" --depth 8 --no-panel 2>"$work/err" >"$work/out" &
pid=$!
id=$(quiltmap_window "$pid") || { echo "no window titled Quiltmap appeared"; kill "$pid"; exit 1; }

# Whether the grab shows the bar: a run of its fill colour along the window's middle row.
shows_bar() {
  "$grab" "$id" "$work/shot.ppm" >/dev/null 2>&1 || return 1
  python3 - "$work/shot.ppm" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
magic, size, depth, pixels = data.split(b'\n', 3)
w, h = map(int, size.split())
row = pixels[(h // 2) * w * 3:(h // 2 + 1) * w * 3]
fill = sum(1 for x in range(w) if abs(row[3*x] - 89) < 6 and abs(row[3*x+1] - 140) < 6 and abs(row[3*x+2] - 217) < 6)
sys.exit(0 if fill >= 8 else 1)
PY
}
wait_for "$pid" 60 shows_bar || { echo "no progress bar was shown"; cat "$work/err"; kill "$pid"; exit 1; }
grep -q "total construction time" "$work/out" && { echo "the build ended before q"; kill "$pid"; exit 1; }

xdotool keydown --window "$id" q
exits "$pid" 5 || { echo "q did not end the build within 5 s"; kill "$pid"; exit 1; }
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "status $status, expected 0"; cat "$work/err"; exit 1; }
grep -qF "* build cancelled" "$work/err" || { echo "no cancel line"; cat "$work/err"; exit 1; }
if grep -q "total construction time" "$work/out"; then echo "the build went on to its end"; exit 1; fi
echo "progress bar shown during the build, q cancelled it with status 0"

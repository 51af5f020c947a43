#!/usr/bin/env bash
# The painter's panel as a user meets it, on the bundled model at 1024 x 768 (grabs left
# in the output folder for a look):
#   a drag on the radius slider changes the radius and paints nothing;
#   a hex colour typed into the panel's field ("ABCDEF": B, C, D and E are commands of
#     the view) triggers no command, and the next stroke paints that colour;
#   a click on the previous-colour swatch brings the blue back, and the next stroke
#     paints blue;
#   a click on the history's "(start)" undoes both strokes;
#   Tab hides the panel: the frame equals that of a run with --no-panel.
set -u
source "$(cd "$(dirname "$0")" && pwd)/window_helpers.sh"
program=$1
model=$2
source=$3
grab=$4
check=$5
out=$6
rm -rf "$out"
mkdir -p "$out/work"
cd "$out/work" || exit 1
ln -s "$source/paint.cg" paint.cg
ln -s "$source/default.tga" default.tga

pid=
run=0
finish() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 1; }
start() {
  run=$((run + 1))
  log="$out/run$run.log"
  "$program" "$model" --depth 5 --no-recover --cg_path "$source/cg" "$@" >"$out/run$run.out" \
    2>"$log" &
  pid=$!
  id=$(quiltmap_window "$pid")
  [ -n "$id" ] || { echo "no window titled Quiltmap appeared"; cat "$log"; finish; }
  xdotool windowmove --sync "$id" 240 240
  wait_for "$pid" 240 grep -q "total construction time" "$out/run$run.out" || { cat "$log"; finish; }
}
key() { xdotool key --window "$id" "$1"; }
click() { xdotool mousemove --window "$id" "$1" "$2" click 1; }
shot() {
  xdotool mousemove 0 0
  handled "$id" "$pid" "$log" || finish
  "$grab" --settle "$id" "$out/$1.ppm" || finish
}
quit() {
  xdotool keydown --window "$id" q
  exits "$pid" 60 || { echo "q did not end the program"; finish; }
  wait "$pid"
  pid=
}
# Whether the view left of the panel (x below 700, the text and the top rows, where the
# frame rate moves left of the panel, aside) is the same in both grabs, or (with
# "differs") is not.
view_same() {
  python3 - "$@" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from paint_check import Grab, in_text
a, b = Grab(sys.argv[2]), Grab(sys.argv[3])
changed = sum(a.rgb(x, y) != b.rgb(x, y) for y in range(a.h) for x in range(700)
              if not in_text(a.w, a.h, x, y) and y >= 0.08 * a.h)
print(f"view pixels changed: {changed}")
sys.exit(0 if (changed == 0) != (len(sys.argv) > 4) else 1)
PY
}
# Whether most points of the path show the lit #ABCDEF: blue above green above red,
# and no channel dark.
painted_abcdef() {
  python3 - "$@" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from paint_check import Grab
g = Grab(sys.argv[2])
points = [tuple(map(int, l.split())) for l in open(sys.argv[3]) if l.strip()]
def light_blue(r, gr, b):
    return b > gr > r > 80
near = sum(light_blue(*g.rgb(x, y)) for x, y in points)
print(f"path points in the lit #ABCDEF: {near} of {len(points)}")
sys.exit(0 if near >= 0.8 * len(points) else 1)
PY
}
here=$(dirname "$check")

start
shot before
python3 "$check" path "$out/before.ppm" | awk '$1 < 690' >"$out/path.txt"
[ -s "$out/path.txt" ] || { echo "no path on the model left of the panel"; finish; }

# ---- The radius slider: the radius changes, nothing is painted ----
printf "%s\n" "800 40" "820 40" "840 40" "870 40" >"$out/slide.txt"
drag_path "$id" "$out/slide.txt"
shot slid
view_same "$here" "$out/before.ppm" "$out/slid.ppm" || { echo "the slider painted"; finish; }
key plus
wait_for "$pid" 30 grep -q '^\[Brush\] radius' "$log" || finish
grep -q '^\[Brush\] radius 0.021$' "$log" && { echo "the slider left the radius"; finish; }
grep '^\[Brush\] radius' "$log"

# ---- A hex colour typed into the panel: no command, the stroke paints it ----
before_lines=$(grep -c '^\[' "$log")
click 818 267
for _ in 1 2 3 4 5 6 7; do key Delete; key BackSpace; done
xdotool type --window "$id" --delay 40 "ABCDEF"
key Return
shot typed
[ "$(grep -c '^\[' "$log")" -eq "$before_lines" ] ||
  { echo "typing into the panel ran commands:"; tail -n 5 "$log"; finish; }
drag_path "$id" "$out/path.txt"
shot hex
painted_abcdef "$here" "$out/hex.ppm" "$out/path.txt" || finish

# ---- The previous-colour swatch: blue again ----
click 768 267
drag_path "$id" "$out/path.txt"
shot swatch
python3 "$check" painted "$out/before.ppm" "$out/swatch.ppm" "$out/path.txt" || finish

# ---- The history: a click on "(start)" undoes both strokes ----
click 770 472
shot undone
view_same "$here" "$out/before.ppm" "$out/undone.ppm" || { echo "(start) did not undo"; finish; }

# ---- Tab: the frame of --no-panel ----
key Tab
shot hidden
quit
start --no-panel
shot nopanel
quit
python3 "$check" same "$out/hidden.ppm" "$out/nopanel.ppm" || finish
echo "panel: slider, hex field, swatch, history and Tab as expected"

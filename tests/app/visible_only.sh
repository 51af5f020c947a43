#!/usr/bin/env bash
# "Visible surface only" as a user meets it, on a plate 0.02 thick: a stroke across its
# front with b pressed leaves the back unpainted; the same stroke without it paints
# through the plate onto the back (a brush of radius 0.05 reaches 0.02 behind); with b
# and the mirror plane through the plate's middle (y three times: x, y, then z), the
# mirrored dabs paint the back, the mirror image of what the stroke painted. The
# back is looked at after turning the view half round from the background (grabs
# left in the output folder).
set -u
source "$(cd "$(dirname "$0")" && pwd)/window_helpers.sh"
program=$1
grab=$2
paint_check=$3
check=$4
out=$5
rm -rf "$out"
mkdir -p "$out"

# The plate: 1 x 1 x 0.02, its large faces split into 8 x 8 squares.
python3 - "$out/plate.obj" <<'PY'
import sys
n, t = 8, 0.02
v, f = [], []
def grid(z, flip):
    base = len(v)
    v.extend((i / n, j / n, z) for j in range(n + 1) for i in range(n + 1))
    for j in range(n):
        for i in range(n):
            a = base + j * (n + 1) + i
            b, c, d = a + 1, a + n + 2, a + n + 1
            f.extend([(a, c, b), (a, d, c)] if flip else [(a, b, c), (a, c, d)])
def quad(*p):
    base = len(v)
    v.extend(p)
    f.extend([(base, base + 1, base + 2), (base, base + 2, base + 3)])
grid(t, False)
grid(0.0, True)
quad((0, 0, 0), (1, 0, 0), (1, 0, t), (0, 0, t))
quad((1, 1, 0), (0, 1, 0), (0, 1, t), (1, 1, t))
quad((0, 1, 0), (0, 0, 0), (0, 0, t), (0, 1, t))
quad((1, 0, 0), (1, 1, 0), (1, 1, t), (1, 0, t))
with open(sys.argv[1], "w") as o:
    o.writelines("v %g %g %g\n" % p for p in v)
    o.writelines("f %d %d %d\n" % (a + 1, b + 1, c + 1) for a, b, c in f)
PY

# One run: the stroke (with the keys given first), then the view turned by pi in two
# drags from the background of 536 pixels each (3 x 536 / 1024 radians apiece).
stroke_and_turn() {
  local name=$1
  shift
  local log=$out/$name.log
  "$program" "$out/plate.obj" --depth 6 --no-panel >"$out/$name.out" 2>"$log" &
  pid=$!
  finish() { kill "$pid" 2>/dev/null; exit 1; }
  id=$(quiltmap_window "$pid")
  [ -n "$id" ] || { echo "no window titled Quiltmap appeared"; cat "$log"; finish; }
  wait_for "$pid" 240 grep -q "total construction time" "$out/$name.out" || { cat "$log"; finish; }
  for _ in $(seq 30); do xdotool key --window "$id" plus; done
  for k in "$@"; do xdotool key --window "$id" "$k"; done
  xdotool mousemove 0 0
  handled "$id" "$pid" "$log" || finish
  "$grab" --settle "$id" "$out/${name}_before.ppm" || finish
  seq 350 10 650 | awk '{ print $1, 330 }' >"$out/stroke.txt"
  drag_path "$id" "$out/stroke.txt"
  xdotool mousemove 0 0
  handled "$id" "$pid" "$log" || finish
  "$grab" --settle "$id" "$out/${name}_front.ppm" || finish
  python3 "$paint_check" painted "$out/${name}_before.ppm" "$out/${name}_front.ppm" "$out/stroke.txt" ||
    finish
  printf "%s\n" "20 700" "200 700" "380 700" "556 700" >"$out/turn.txt"
  drag_path "$id" "$out/turn.txt"
  drag_path "$id" "$out/turn.txt"
  xdotool mousemove 0 0
  handled "$id" "$pid" "$log" || finish
  "$grab" --settle "$id" "$out/${name}_back.ppm" || finish
  xdotool keydown --window "$id" q
  exits "$pid" 60 || { echo "q did not end the program"; finish; }
  wait "$pid"
}

stroke_and_turn visible b
grep -q '^\[Brush\] visible surface only on$' "$out/visible.log" || { echo "FAIL: b was not echoed"; exit 1; }
python3 "$check" no-blue-model "$out/visible_back.ppm" 20 || exit 1
stroke_and_turn through
python3 "$check" blue-model "$out/through_back.ppm" 2000 || exit 1
stroke_and_turn mirrored b y y y
grep -q '^\[Brush\] mirror z = 0.500$' "$out/mirrored.log" || { echo "FAIL: no plane z = 0.5"; exit 1; }
python3 "$check" blue-model "$out/mirrored_back.ppm" 2000 || exit 1
echo "the visible-only stroke left the back of the plate unpainted; without it the stroke reached the back; mirrored across the plate's middle, the visible-only stroke painted the back"

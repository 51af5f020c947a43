#!/usr/bin/env bash
# Painting as a user does it: quiltmap on the bundled model, a left drag along the
# model paints blue there without turning the view, a left drag on the background
# turns the view and paints nothing, and f shows the tree view. ? and [ report on and
# re-encode the leaf selected by the stroke. The window is read
# back after every step; the grabs stay in the output folder for a look.
set -u
program=$1
model=$2
grab=$3
check=$4
out=$5
mkdir -p "$out"
rm -f "$out"/*.ppm
log="$out/quiltmap.log"

"$program" "$model" --depth 6 >"$out/quiltmap.out" 2>"$log" &
pid=$!
finish() { kill "$pid" 2>/dev/null; exit 1; }
id=$(timeout 60 xdotool search --sync --onlyvisible --name "^Quiltmap$" | head -n 1)
[ -n "$id" ] || { echo "no window titled Quiltmap appeared"; cat "$log"; finish; }
# Away from the corner where the small windows of other GL tests open.
xdotool windowmove --sync "$id" 240 240

# The build is over once its timer line is out; then give the window a few frames.
for _ in $(seq 1 240); do
  grep -q "total construction time" "$out/quiltmap.out" && break
  kill -0 "$pid" 2>/dev/null || { echo "quiltmap ended during the build"; cat "$log"; exit 1; }
  sleep 1
done
grep -q "total construction time" "$out/quiltmap.out" || { echo "the build did not end"; finish; }
sleep 3
xdotool windowfocus --sync "$id"

shot() { sleep 2; "$grab" "$id" "$out/$1.ppm" || finish; }
key() { xdotool key --window "$id" "$1"; }
# A left drag through the "x y" points of file $1, window coordinates: pressed at
# the first, moved through the others, released at the last.
drag() {
  local first=1
  while read -r x y; do
    if [ "$first" = 1 ]; then
      xdotool mousemove --window "$id" "$x" "$y" mousedown 1
      sleep 1
      first=0
    else
      xdotool mousemove --window "$id" "$x" "$y"
      sleep 0.05
    fi
  done <"$1"
  sleep 0.5
  xdotool mouseup 1
}
run_check() { python3 "$check" "$@" || finish; }

shot before
key d; shot map_before; key d
python3 "$check" path "$out/before.ppm" >"$out/path.txt" || { cat "$out/path.txt"; finish; }
echo "painting along $(wc -l <"$out/path.txt") points from ($(head -n 1 "$out/path.txt"))" \
     "to ($(tail -n 1 "$out/path.txt"))"
drag "$out/path.txt"
shot painted
run_check painted "$out/before.ppm" "$out/painted.ppm" "$out/path.txt"
run_check still "$out/before.ppm" "$out/painted.ppm" "$out/path.txt"
key d; shot map_painted; key d
run_check overlay-changed "$out/map_before.ppm" "$out/map_painted.ppm"

# The leaf under the end of the stroke is selected: ? reports on it, [ re-encodes.
key question; key bracketleft; sleep 2
for pattern in "^\[Current selection\] coverage = " "^\[Current selection\] [1-6]-face$" \
               "^leaf depth [0-9], ijk = " "^\[Current selection\] tile res = [0-9]*, uv = " \
               "^\[Refinement\] refining selected [1-6]-face$"; do
  grep -q -- "$pattern" "$log" || { echo "missing report line: $pattern"; tail "$log"; finish; }
done

read -r bx0 bx1 by < <(python3 "$check" background "$out/painted.ppm") || finish
echo "dragging on the background along y = $by from x = $bx0 to $bx1"
for x in $(seq "$bx0" -4 "$bx1"); do echo "$x $by"; done >"$out/background.txt"
drag "$out/background.txt"
shot turned
run_check turned "$out/painted.ppm" "$out/turned.ppm"
key d; shot map_turned; key d
run_check overlay-same "$out/map_painted.ppm" "$out/map_turned.ppm"

key f; shot tree
run_check tree "$out/turned.ppm" "$out/tree.ppm"

key q
if ! timeout 60 tail --pid="$pid" -f /dev/null; then
  echo "q did not end the program"; finish
fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "status $status, expected 0"; cat "$log"; exit 1; }
echo "painted along the path without turning, the background drag turned without painting," \
     "the tree view showed the cells"

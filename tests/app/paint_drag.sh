#!/usr/bin/env bash
# Painting as a user does it: quiltmap on the bundled model, a left drag along the
# model paints blue there without turning the view; ? and [ report on and re-encode
# the leaf selected by the stroke; a left drag that starts on the background and then
# sweeps over the model turns the view and paints nothing; f shows the tree view, and
# after a click there f brings back exactly the view it left. The window is read back
# after every step; the grabs stay in the output folder for a look.
set -u
source "$(dirname "$0")/window_helpers.sh"
open_built "$1" "$2" "$5" "$3"
check=$4
drag() { drag_path "$id" "$1"; }
# The checks of the grabs run beside the program; all must have passed at the end.
checks=()
run_check() { python3 "$check" "$@" & checks+=($!); }
checks_passed() { for c in "${checks[@]}"; do wait "$c" || return 1; done; }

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
key question; key bracketleft
refined() { grep -q "^\[Refinement\] refining selected [1-6]-face$" "$log"; }
wait_for "$pid" 30 refined || finish
for pattern in "^\[Current selection\] coverage = " "^\[Current selection\] [1-6]-face$" \
               "^leaf depth [0-9], ijk = " "^\[Current selection\] tile res = [0-9]*, uv = "; do
  grep -q -- "$pattern" "$log" || { echo "missing report line: $pattern"; tail "$log"; finish; }
done

# From the background far from the model, up to the middle row and across the whole
# window: the cursor passes over the model while the view turns.
read -r bx0 bx1 by < <(python3 "$check" background "$out/painted.ppm") || finish
read -r _ my < <(head -n 1 "$out/path.txt")
echo "dragging from the background at ($bx0 $by) over the model along y = $my"
{ for x in $(seq "$bx0" -16 "$bx1"); do echo "$x $by"; done
  for x in $(seq "$bx1" -16 20); do echo "$x $my"; done; } >"$out/background.txt"
drag "$out/background.txt"
shot turned
run_check turned "$out/painted.ppm" "$out/turned.ppm"
key d; shot map_turned; key d
run_check overlay-same "$out/map_painted.ppm" "$out/map_turned.ppm"

# A click on the model in the tree view selects a leaf; the normal view it leaves for
# and comes back to is the same to the pixel.
python3 "$check" path "$out/turned.ppm" >"$out/click.txt" || { cat "$out/click.txt"; finish; }
key f; shot tree
run_check tree "$out/turned.ppm" "$out/tree.ppm"
read -r cx cy < <(head -n 1 "$out/click.txt")
xdotool mousemove --window "$id" "$cx" "$cy" click 1
shot tree_selected
key f; shot back
run_check same "$out/turned.ppm" "$out/back.ppm"

# Only the press: the window is gone before a release could reach it.
xdotool keydown --window "$id" q
exits "$pid" 60 || { echo "q did not end the program"; finish; }
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "status $status, expected 0"; cat "$log"; exit 1; }
checks_passed || exit 1
echo "painted along the path without turning, the background drag turned without painting," \
     "the tree view showed the cells and left the normal view as it was"

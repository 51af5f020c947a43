#!/usr/bin/env bash
# Two ways of painting that used to paint nothing: a click on the model paints one dab
# where it was pressed; a drag whose press, movements and release all arrive before
# the next frame paints its whole path and does not turn the view.
set -u
source "$(dirname "$0")/window_helpers.sh"
open_built "$1" "$2" "$5" "$3"
check=$4

shot before
python3 "$check" path "$out/before.ppm" >"$out/path.txt" || { cat "$out/path.txt"; finish; }
count=$(wc -l <"$out/path.txt")
head -n 1 "$out/path.txt" >"$out/click.txt"
tail -n $((count / 2)) "$out/path.txt" >"$out/fast.txt"

# A click: press and release at one place.
read -r cx cy <"$out/click.txt"
xdotool mousemove --window "$id" "$cx" "$cy" click 1
shot clicked
python3 "$check" painted "$out/before.ppm" "$out/clicked.ppm" "$out/click.txt" || finish

# The whole drag in one burst of events, faster than a frame.
steps=() first=1
while read -r x y; do
  steps+=(mousemove --window "$id" "$x" "$y")
  [ "$first" = 1 ] && { steps+=(mousedown 1); first=0; }
done <"$out/fast.txt"
xdotool "${steps[@]}" mouseup 1
shot dragged
python3 "$check" painted "$out/clicked.ppm" "$out/dragged.ppm" "$out/fast.txt" || finish
python3 "$check" still "$out/clicked.ppm" "$out/dragged.ppm" "$out/fast.txt" || finish

xdotool keydown --window "$id" q
exits "$pid" 60 || { echo "q did not end the program"; finish; }
wait "$pid"
echo "the click painted a dab, the fast drag painted its path without turning the view"

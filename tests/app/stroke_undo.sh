#!/usr/bin/env bash
# A fast stroke as a user makes it: quiltmap on the bundled model seen closer, a left
# drag of 300 pixels along the model in moves of 75 leaves an unbroken blue band along
# the straight moves; Ctrl+Z gives back exactly the window before the stroke, Ctrl+Y
# the painted one, Ctrl+Z and Ctrl+Shift+Z the same again; e over the band reads its
# blue. The grabs stay in the output folder.
set -u
source "$(dirname "$0")/window_helpers.sh"
open_built "$1" "$2" "$6" "$3"
paint_check=$4
stroke_check=$5
same() { python3 "$paint_check" same "$out/$1.ppm" "$out/$2.ppm" || finish; }

# Closer, with the middle button, so that the model is wide enough for the drag.
xdotool mousemove --window "$id" 512 330 mousedown 2 sleep 0.2 mousemove --window "$id" 512 200 \
  sleep 0.2 mouseup 2
shot before
python3 "$paint_check" path "$out/before.ppm" >"$out/path.txt" || { cat "$out/path.txt"; finish; }
python3 "$stroke_check" fast "$out/path.txt" >"$out/fast.txt"
echo "fast drag through $(tr '\n' ' ' <"$out/fast.txt")"
# 75 pixels every 20 ms.
drag_path "$id" "$out/fast.txt"
shot painted
python3 "$stroke_check" band "$out/before.ppm" "$out/painted.ppm" "$out/fast.txt" || finish

key ctrl+z; shot undone
same before undone
key ctrl+y; shot redone
same painted redone
key ctrl+z; key ctrl+shift+z; shot redone_shift
same painted redone_shift
for line in "[Undo] stroke undone (0 left to undo)" "[Redo] stroke redone (0 left to redo)"; do
  grep -qF -- "$line" "$log" || { echo "missing echo: $line"; tail "$log"; finish; }
done

# The eyedropper over the band, at the last mouse position, reads the brush blue.
read -r ex ey < <(sed -n 3p "$out/fast.txt")
xdotool mousemove --window "$id" "$ex" "$ey" key --window "$id" e
shot eyedropped
grep -q "^\[Eyedropper\] brush colour 0 0 255$" "$log" || { echo "no blue from the band"; tail "$log"; finish; }

xdotool keydown --window "$id" q
exits "$pid" 60 || { echo "q did not end the program"; finish; }
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "status $status, expected 0"; cat "$log"; exit 1; }
echo "the fast drag left an unbroken band; Ctrl+Z took it away, Ctrl+Y and Ctrl+Shift+Z brought it back"

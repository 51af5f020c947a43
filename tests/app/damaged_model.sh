#!/usr/bin/env bash
# quiltmap on a .3ds model and on a damaged copy of it (its tail cut): the model opens
# the window with the loader's usual line on the console and q ends it with status 0;
# the damaged copy shows the "FATAL Error" box of this process, and the program ends
# with status 0 once the box is closed.
set -u
program=$1
make_model=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/window_helpers.sh"
model=$work/knot.3ds damaged=$work/damaged.3ds err=$work/err out=$work/out

"$make_model" "$model" --rings 16 --sides 8 --meshes 2 || { echo "make-model failed"; exit 1; }
head -c -10 "$model" >"$damaged"

# The undamaged model: the window, the built model (a q during the build would cancel
# it before the loader's line), then q.
"$program" "$model" --depth 5 --no-panel 2>"$err" >"$out" &
pid=$!
id=$(quiltmap_window "$pid")
[ -n "$id" ] || { echo "no window titled Quiltmap appeared"; cat "$err"; kill "$pid"; exit 1; }
wait_for "$pid" 120 grep -q "total construction time" "$out" || { cat "$err"; kill "$pid"; exit 1; }
# Only the press: the window is gone before a release could reach it.
xdotool keydown --window "$id" q
exits "$pid" 120 || { echo "q did not end the program"; kill "$pid"; exit 1; }
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "model: status $status, expected 0"; cat "$err"; exit 1; }
line="Loading mesh $model ...  (144 points, 256 triangles) done."
grep -qxF -- "$line" "$err" || { echo "missing the line: $line"; cat "$err"; exit 1; }

# The damaged copy: the box of this process, closed with Return.
"$program" "$damaged" --depth 5 2>"$err" >/dev/null &
pid=$!
close_box "$pid" "FATAL Error" 60 || { cat "$err"; kill "$pid"; exit 1; }
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "damaged: status $status, expected 0"; cat "$err"; exit 1; }
grep -qF -- "Loading mesh $damaged ... " "$err" || { echo "no loading line"; cat "$err"; exit 1; }
echo "model loaded and closed with q; damaged copy showed the FATAL Error box, status 0"

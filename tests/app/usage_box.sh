#!/usr/bin/env bash
# quiltmap without arguments: the file chooser "Quiltmap - open a model"; cancelled, a box
# titled "Please provide the following arguments" with the usage text, nothing on the
# console, status 255 once the box is closed. With --no-panel alone the box comes at once.
set -u
program=$1
source "$(dirname "$0")/window_helpers.sh"
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

"$program" >"$out" 2>"$err" &
pid=$!
chooser=$(dialog_window "$pid" "Quiltmap - open a model") || { echo "no file chooser"; kill "$pid"; exit 1; }
xdotool windowfocus --sync "$chooser"
xdotool key Escape
close_box "$pid" "Please provide the following arguments" 30 || { kill "$pid"; exit 1; }
wait "$pid"
status=$?
[ "$status" -eq 255 ] || { echo "status $status, expected 255"; exit 1; }
[ ! -s "$out" ] || { echo "standard output not empty:"; cat "$out"; exit 1; }

"$program" --no-panel >"$out" 2>"$err" &
pid=$!
close_box "$pid" "Please provide the following arguments" 30 || { kill "$pid"; exit 1; }
wait "$pid"
status=$?
[ "$status" -eq 255 ] || { echo "--no-panel: status $status, expected 255"; exit 1; }
[ ! -s "$out" ] || { echo "standard output not empty:"; cat "$out"; exit 1; }
[ ! -s "$err" ] || { echo "standard error not empty:"; cat "$err"; exit 1; }

# Without a display the same box goes to standard error, so its text shows there.
env -u DISPLAY timeout 30 "$program" >"$out" 2>"$err"
status=$?
[ "$status" -eq 255 ] || { echo "no display: status $status, expected 255"; exit 1; }
expected=$'Please provide the following arguments\nquiltmap  <geom.3ds>'
[ "$(cat "$err")" = "$expected" ] || { echo "no display: unexpected text:"; cat "$err"; exit 1; }
echo "usage box shown and closed, status 255, console empty; text checked without display"

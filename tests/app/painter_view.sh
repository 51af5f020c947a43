#!/usr/bin/env bash
# What a painter sees, on the bundled model in a fresh working folder (grabs left in
# the output folder for a look):
#   hovering over the model in paint mode outlines the brush at the pointer, on white,
#   black and grey backgrounds and over black paint; beside the model, and with paint
#   mode off, the pointer has another shape (read through XFixes);
#   o after turning the view gives back the first frame, the on-screen text aside;
#   Y puts the mirror plane through the point under the pointer;
#   s says what it wrote in the window, at the bottom right, and on standard error.
set -u
source "$(cd "$(dirname "$0")" && pwd)/window_helpers.sh"
program=$1
model=$2
source=$3
grab=$4
cursor=$5
paint_check=$6
check=$7
out=$8
rm -rf "$out"
mkdir -p "$out/work"
cd "$out/work" || exit 1
ln -s "$source/paint.cg" paint.cg
ln -s "$source/default.tga" default.tga

log=$out/quiltmap.log
"$program" "$model" --depth 5 --no-panel --cg_path "$source/cg" >"$out/quiltmap.out" 2>"$log" &
pid=$!
finish() { kill "$pid" 2>/dev/null; exit 1; }
id=$(quiltmap_window "$pid")
[ -n "$id" ] || { echo "no window titled Quiltmap appeared"; cat "$log"; finish; }
xdotool windowmove --sync "$id" 240 240
wait_for "$pid" 240 grep -q "total construction time" "$out/quiltmap.out" || { cat "$log"; finish; }
key() { xdotool key --window "$id" "$1"; }
# A grab once the window shows everything sent before, the pointer where it was put.
grab_now() { handled "$id" "$pid" "$log" || finish; "$grab" --settle "$id" "$out/$1.ppm" || finish; }
away() { xdotool mousemove 0 0; grab_now "$1"; }
over() { xdotool mousemove --window "$id" "$2" "$3"; grab_now "$1"; }
shape() { "$cursor" || finish; }
run() { python3 "$check" "$@" || finish; }

# A point on the tube of the knot in the first view, and one on the background.
mx=462 my=330 bx=100 by=700
away start
over hover_white $mx $my
run ring "$out/hover_white.ppm" $mx $my
on_model=$(shape)
key 1; over hover_black $mx $my; run ring "$out/hover_black.ppm" $mx $my
key 3; over hover_grey $mx $my; run ring "$out/hover_grey.ppm" $mx $my
key 2
over background $bx $by
run no-ring "$out/background.ppm" $mx $my
beside=$(shape)
key space; over paint_mode_off $mx $my
run no-ring "$out/paint_mode_off.ppm" $mx $my
paint_off=$(shape)
key space
echo "pointer shapes: over the model $on_model, beside it $beside, paint mode off $paint_off"
[ "$on_model" != "$beside" ] || { echo "FAIL: the pointer looks the same over the background"; finish; }
[ "$paint_off" = "$beside" ] || { echo "FAIL: with paint mode off the pointer shows painting"; finish; }

# Turned from the background, then o: the first frame again.
printf "%s\n" "$bx $by" "200 $by" "300 $by" "400 $by" >"$out/turn.txt"
drag_path "$id" "$out/turn.txt"
away turned
python3 "$paint_check" turned "$out/start.ppm" "$out/turned.ppm" || finish
key o
away back
python3 "$paint_check" same "$out/start.ppm" "$out/back.ppm" || finish

# Y: the mirror plane (across x, none being on) through the point under the pointer.
xdotool mousemove --window "$id" $mx $my
key Y
wait_for "$pid" 30 grep -q '^\[Brush\] mirror x = 0\.[0-9]*$' "$log" || finish
grep '^\[Brush\] mirror x' "$log"

# s: the line on standard error and the message in the window.
key s
wait_for "$pid" 30 grep -q '^\[Paint map\] saved paintmap.png ([0-9]* x [0-9]*, [0-9.]* MB)$' "$log" ||
  finish
away saved
run message "$out/saved.ppm"
grep '^\[Paint map\] saved' "$log"

# Black paint loaded with l: the outline still reads over it.
run black-png paintmap.png paintmap.png
key l
wait_for "$pid" 30 grep -q '^\[Paint map\] loaded paintmap.png$' "$log" || finish
over hover_dark $mx $my
run light-ring "$out/hover_dark.ppm" $mx $my

xdotool keydown --window "$id" q
exits "$pid" 60 || { echo "q did not end the program"; finish; }
wait "$pid"
echo "outline at the pointer on every background and over black paint, other pointer beside the model, o back to the first frame, s answered in the window"

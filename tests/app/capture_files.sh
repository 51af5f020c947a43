#!/usr/bin/env bash
# The capture keys as a user meets them, on the bundled model in a fresh working
# folder (left in the output folder for a look):
#   * before and after a paint stroke, s, q: the shots show what the window showed,
#     the maps differ by the stroke, the paint map file holds it with its alpha, G
#     writes the textured painted.glb;
#   a new run, l: the stroke is back on the screen; | resamples the paint (crops of
#     the window before and after are kept);
#   a run with --paint paintmap.png: the stroke is there from the first frame, as the
#     paint the run starts from (nothing to undo);
#   a working folder without write permission, l then s: the "FATAL Error" box, the
#     program goes on with the stroke shown, the old file is unchanged and no temporary
#     is left; R there: the failed step is named once and capture stays off;
#   R ... R, then R ... q: movie.avi is the second recording, complete, one movie
#     frame per frame written, 1024 x 768, 33 per second, decoding without error.
set -u
source "$(cd "$(dirname "$0")" && pwd)/window_helpers.sh"
program=$1
model=$2
source=$3
grab=$4
check=$5
capture=$6
out=$7
rm -rf "$out"
mkdir -p "$out/work"
cd "$out/work" || exit 1
ln -s "$source/paint.cg" paint.cg
ln -s "$source/default.tga" default.tga

pid=
run=0
options=()
finish() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 1; }
# Starts quiltmap (behind the command words given, if any) and waits for its window
# and the end of the build.
start() {
  run=$((run + 1))
  log="$out/run$run.log"
  "$@" "$program" "$model" --depth 5 --no-panel --cg_path "$source/cg" "${options[@]}" >"$out/run$run.out" \
    2>"$log" &
  pid=$!
  id=$(quiltmap_window "$pid")
  [ -n "$id" ] || { echo "no window titled Quiltmap appeared"; cat "$log"; finish; }
  xdotool windowmove --sync "$id" 240 240
  wait_for "$pid" 240 built || { cat "$log"; finish; }
}
built() { grep -q "total construction time" "$out/run$run.out"; }
# Keys go to the window only; a grab waits until the window shows what was sent.
key() { xdotool key --window "$id" "$1"; }
shot() {
  xdotool mousemove 0 0
  handled "$id" "$pid" "$log" || finish
  "$grab" --settle "$id" "$out/$1.ppm" || finish
}
run_check() { python3 "$check" "$@" || finish; }
run_capture() { python3 "$capture" "$@" || finish; }
written() { [ -e "$1" ]; }
quit() {
  # Only the press: the window is gone before a release could reach it.
  xdotool keydown --window "$id" q
  exits "$pid" 60 || { echo "q did not end the program"; finish; }
  wait "$pid"
  local status=$?
  [ "$status" -eq 0 ] || { echo "status $status, expected 0"; cat "$log"; exit 1; }
  pid=
}

# ---- Shots, maps and the paint map file ----
start
shot before
key asterisk; wait_for "$pid" 30 written map0000.png || finish
run_capture shot shot0000.png "$out/before.ppm"
python3 "$check" path "$out/before.ppm" >"$out/path.txt" || { cat "$out/path.txt"; finish; }
drag_path "$id" "$out/path.txt"
shot painted
run_check painted "$out/before.ppm" "$out/painted.ppm" "$out/path.txt"
key asterisk; wait_for "$pid" 30 written map0001.png || finish
run_capture shot shot0001.png "$out/painted.ppm"
run_capture stroke map0000.png map0001.png
key s; wait_for "$pid" 30 written paintmap.png || finish
run_capture paintmap map0001.png paintmap.png
key G; wait_for "$pid" 60 written painted.glb || finish
wait_for "$pid" 30 grep -q '^\[export\] wrote painted.glb (' "$log" || finish
head -c 4 painted.glb | grep -q glTF || { echo "painted.glb: no glTF header"; finish; }
quit

# ---- The paint map back in a new run, then the fix-up ----
start
shot fresh
if python3 "$check" painted "$out/before.ppm" "$out/fresh.ppm" "$out/path.txt" >/dev/null; then
  echo "a new run shows the stroke before l"; finish
fi
key l; shot loaded
run_check painted "$out/before.ppm" "$out/loaded.ppm" "$out/path.txt"
key bar; shot fixed
grep -q "^fixup up adaptive paint map" "$log" || { echo "no fix-up message"; tail "$log"; finish; }
read -r x y < <(head -n 1 "$out/path.txt")
run_capture crop "$out/loaded.ppm" $((x - 24)) $((y - 24)) 48 48 6 "$out/seam_before.png"
run_capture crop "$out/fixed.ppm" $((x - 24)) $((y - 24)) 48 48 6 "$out/seam_after.png"
run_capture same-crop "$out/loaded.ppm" "$out/fixed.ppm" $((x - 24)) $((y - 24)) 48 48
quit

# ---- --paint: the paint map of the file from the first frame ----
options=(--paint paintmap.png)
start
shot given
run_check painted "$out/before.ppm" "$out/given.ppm" "$out/path.txt"
grep -q '^\[Paint map\] loaded paintmap.png$' "$log" || { echo "no load at start-up"; finish; }
key ctrl+z
wait_for "$pid" 30 grep -q '^\[Undo\] nothing to undo$' "$log" || finish
quit
options=()

# ---- A working folder without write permission: s, and a movie that cannot start ----
mkdir readonly
cp paintmap.png readonly/paintmap.png
ln -s "$source/paint.cg" readonly/paint.cg
ln -s "$source/default.tga" readonly/default.tga
chmod 555 readonly
cd readonly || finish
# Root would write there anyway: the run goes without the permission overrides.
if [ "$(id -u)" -eq 0 ]; then
  start setpriv --bounding-set -dac_override,-dac_read_search,-fowner
else
  start
fi
key l; shot readonly_loaded
run_check painted "$out/before.ppm" "$out/readonly_loaded.ppm" "$out/path.txt" >/dev/null
key s
box=$(dialog_window "$pid" "FATAL Error")
[ -n "$box" ] || { echo "no FATAL Error box"; tail "$log"; finish; }
xdotool windowfocus --sync "$box"
xdotool key Return
shot after_box
run_check painted "$out/before.ppm" "$out/after_box.ppm" "$out/path.txt" >/dev/null
cmp paintmap.png ../paintmap.png || { echo "the old paint map file changed"; finish; }
[ "$(ls)" = "$(printf 'default.tga\npaint.cg\npaintmap.png')" ] || { echo "left in the folder: $(ls)"; finish; }
echo "unwritable folder: box shown, program went on with its paint, old file intact, nothing left"
# The movie file cannot be made: one message naming the step, in the box and on the
# console, no frame, for the whole run.
key R
box=$(dialog_window "$pid" "FATAL Error")
[ -n "$box" ] || { echo "no FATAL Error box for the movie"; tail "$log"; finish; }
xdotool windowfocus --sync "$box"
xdotool key Return
key R; key R; sleep 2; key R
shot after_movie
quit
[ "$(grep -c '^avio_open failed (Permission denied)\.$' "$log")" -eq 1 ] ||
  { echo "expected one message of the failed step:"; tail "$log"; exit 1; }
grep -qxF "FATAL Error: Cannot record the movie movie.avi: avio_open failed (Permission denied)." \
  "$log" || { echo "the box's text is not on standard error:"; tail "$log"; exit 1; }
[ "$(grep -c '^FATAL Error: Cannot record' "$log")" -eq 1 ] || { echo "more than one box"; exit 1; }
! grep -q 'Wrote frame' "$log" || { echo "frames written without a file"; exit 1; }
echo "unwritable folder: the movie step failed once, named, and capture stayed off"
cd .. || exit 1
chmod 755 readonly

# ---- Two recordings in one run; q finishes the second ----
start
key R; sleep 3; key R; sleep 1
key R; sleep 4
quit
frames=$(tr '\r' '\n' <"$log" | grep '^Wrote frame ' | tail -n 1 | sed 's/Wrote frame \([0-9]*\)\./\1/')
starts=$(grep -c '^Starting 1024 x 768 capture to file: movie.avi$' "$log")
[ "$starts" -eq 2 ] || { echo "$starts recordings started, expected 2"; finish; }
[ -n "$frames" ] && [ "$frames" -gt 10 ] || { echo "too few frames written: '$frames'"; finish; }
probe=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries \
  stream=codec_name,width,height,r_frame_rate,nb_read_frames -of default=noprint_wrappers=1 movie.avi)
expected=$(printf 'codec_name=mjpeg\nwidth=1024\nheight=768\nr_frame_rate=33/1\nnb_read_frames=%s' "$frames")
[ "$probe" = "$expected" ] || { echo "movie.avi: $probe"; echo "expected: $expected"; exit 1; }
errors=$(ffmpeg -nostdin -v error -i movie.avi -f null - 2>&1) || { echo "decoding failed"; exit 1; }
[ -z "$errors" ] || { echo "decoding errors: $errors"; exit 1; }
echo "movie.avi: the second recording, $frames frames as written, 1024 x 768, 33/1, decodes"

#!/usr/bin/env bash
# Sessions as a user meets them, on a copy of the bundled model in a fresh working
# folder (left in the output folder for a look):
#   --session work.qms on a model: a layer added (multiply), a stroke on it, the view
#     turned, the brush changed, S: the session holds 2 layers;
#   --session work.qms alone: the model, the layers, the view and the brush are back,
#     the frame grab equal to the one before the save, with nothing to undo;
#   the model moved: --model finds it; the model changed: the FATAL Error box names the
#     hash the session holds and the model's new one;
#   a damaged session: the FATAL Error box names it;
#   a paint map saved by s at depth 5, l in a depth-6 build: resampled onto it (the
#     stroke is there), in a build of another model: refused naming both.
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
cp "$model" knot.mesh

pid=
run=0
finish() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 1; }
# Starts quiltmap with the arguments given and waits for its window and the build.
start() {
  run=$((run + 1))
  log="$out/run$run.log"
  "$program" "$@" --no-panel --cg_path "$source/cg" >"$out/run$run.out" 2>"$log" &
  pid=$!
  id=$(quiltmap_window "$pid")
  [ -n "$id" ] || { echo "no window titled Quiltmap appeared"; cat "$log"; finish; }
  xdotool windowmove --sync "$id" 240 240
  wait_for "$pid" 240 grep -q "total construction time" "$out/run$run.out" || { cat "$log"; finish; }
}
key() { xdotool key --window "$id" "$1"; }
shot() {
  xdotool mousemove 0 0
  handled "$id" "$pid" "$log" || finish
  "$grab" --settle "$id" "$out/$1.ppm" || finish
}
logged() { wait_for "$pid" 30 grep -qF "$1" "$log" || finish; }
quit() {
  xdotool keydown --window "$id" q
  exits "$pid" 60 || { echo "q did not end the program"; finish; }
  wait "$pid"
  pid=
}
# Starts quiltmap with the arguments given, expecting the FATAL Error box with `text`.
refused() {
  local text=$1
  shift
  run=$((run + 1))
  log="$out/run$run.log"
  "$program" "$@" --no-panel --cg_path "$source/cg" >"$out/run$run.out" 2>"$log" &
  pid=$!
  close_box "$pid" "FATAL Error" 60 || { cat "$log"; finish; }
  wait "$pid"
  pid=
  grep -qF "$text" "$log" || { echo "the box does not say: $text"; cat "$log"; exit 1; }
}

# ---- A session made: a layer, a stroke on it, the view and the brush changed, S ----
start knot.mesh --depth 5 --session work.qms
logged "[Session] saved work.qms (1 layer,"
shot before
python3 "$check" path "$out/before.ppm" >"$out/path.txt" || { cat "$out/path.txt"; finish; }
key a
key B
drag_path "$id" "$out/path.txt"
printf "%s\n" "20 700" "120 690" >"$out/turn.txt"
drag_path "$id" "$out/turn.txt"
for k in plus plus braceleft less y; do key "$k"; done
key S
logged "[Session] saved work.qms (2 layers,"
shot saved
quit

# ---- The session opened again: everything back, nothing to undo ----
start --session work.qms
logged "[Session] opening work.qms: $out/work/knot.mesh, depth 5, 2 layers"
logged "[Session] opened work.qms"
shot opened
python3 "$check" same "$out/saved.ppm" "$out/opened.ppm" || finish
key ctrl+z
logged "[Undo] nothing to undo"
quit

# ---- The model moved, then changed ----
mkdir moved
mv knot.mesh moved/knot.mesh
start --session work.qms --model moved/knot.mesh
shot moved
python3 "$check" same "$out/saved.ppm" "$out/moved.ppm" || finish
quit
saved=$(python3 -c "import zipfile,sys; t=zipfile.ZipFile('work.qms').read('session.txt').decode(); print([l.split()[1] for l in t.splitlines() if l.startswith('model-hash')][0])")
printf 'v 0 0 0\n' >>moved/knot.mesh
now=$(python3 - moved/knot.mesh <<'PY'
import sys
h = 0xcbf29ce484222325
for b in open(sys.argv[1], "rb").read():
    h = ((h ^ b) * 0x100000001b3) & 0xffffffffffffffff
print("%016x" % h)
PY
)
refused "the model moved/knot.mesh changed since the session was saved (hash $now, the session has $saved)" \
  --session work.qms --model moved/knot.mesh

# ---- A damaged session ----
head -c 3000 work.qms >damaged.qms
refused "damaged.qms is not a session file" --session damaged.qms
# ---- A paint map of another build of the model, then of another model ----
mv moved/knot.mesh knot.mesh
start knot.mesh --depth 5 --no-recover
shot plain5
drag_path "$id" "$out/path.txt"
key s
logged "[Paint map] saved paintmap.png"
quit
start knot.mesh --depth 6 --no-recover
shot plain6
key l
logged "[Paint map] paintmap.png resampled from depth 5 to depth 6: made again on the CPU in"
logged "[Paint map] loaded paintmap.png"
shot resampled
python3 "$check" painted "$out/plain6.ppm" "$out/resampled.ppm" "$out/path.txt" || finish
grep -F "resampled from depth 5" "$log"
quit
printf 'v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n' >other.obj
start other.obj --depth 5 --no-recover
key l
box=$(dialog_window "$pid" "FATAL Error") || { echo "no FATAL Error box for another model's map"; finish; }
xdotool windowfocus --sync "$box"
xdotool key Return
logged "paintmap.png was painted on knot.mesh (hash $now), not on this model other.obj (hash"
quit
echo "sessions: saved, opened, moved, changed and damaged; paint maps resampled and refused"

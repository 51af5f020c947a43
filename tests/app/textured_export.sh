#!/usr/bin/env bash
# The textured export as a script runs it: --export FILE.glb, .GLTF (any case) and .obj
# write their files and the export line, and the same export with no display server at
# all (DISPLAY and its kin unset, as on a build server) writes the same bytes on a
# surfaceless context.
set -u
program=$1
model=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME FILE [env...]: the export of the model at depth 5 to FILE, its status checked.
run() {
  local name=$1 file=$2
  shift 2
  env "$@" timeout 240 "$program" "$model" --depth 5 --export "$work/$file" \
    >"$work/$name.out" 2>"$work/$name.err"
  local status=$?
  [ "$status" -eq 0 ] || { echo "$name: status $status"; tail -5 "$work/$name.err"; exit 1; }
  grep -q "^\[export\] wrote $work/$file (9600 triangles in, [0-9]* pieces, [0-9]* triangles out, texture [0-9]* x [0-9]*) in " \
    "$work/$name.err" || { echo "$name: no export line"; tail -3 "$work/$name.err"; exit 1; }
}

run glb knot.glb
run gltf knot.GLTF
run obj knot.obj
for f in knot.glb knot.GLTF knot.bin knot.png knot.obj knot.mtl; do
  [ -s "$work/$f" ] || { echo "no $f"; ls "$work"; exit 1; }
done
head -c 4 "$work/knot.glb" | grep -q glTF || { echo "knot.glb: no glTF header"; exit 1; }

mkdir "$work/headless"
run headless headless/knot.glb -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY
cmp "$work/knot.glb" "$work/headless/knot.glb" || { echo "the headless export differs"; exit 1; }
echo "glb, gltf and obj written; the export without a display gives the same bytes"

#!/usr/bin/env bash
# The textured export as a script runs it: --export FILE.glb, .GLTF (any case) and .obj
# write their files and the export line, and the same export with no display server at
# all (DISPLAY and its kin unset, as on a build server) writes the same bytes on a
# surfaceless context. --bake on a model of two materials with uvs writes a texture per
# material, and with --export the model in its own uvs referencing them, which the
# validator passes; a model without uvs refuses --bake with status 1.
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
# A sheet of two materials with uvs, baked and exported.
python3 - "$work" <<'PY' || exit 1
import sys
work = sys.argv[1]
open(work + "/halves.mtl", "w").write("newmtl left\nKd 1 0 0\nnewmtl right\nKd 0 1 0\n")
n = 8
lines = ["mtllib halves.mtl"]
for j in range(n + 1):
    for i in range(n + 1):
        lines += ["v %g %g %g" % (i / n, j / n, 0.3 * (i % 2)), "vt %g %g" % (i / n, j / n)]
for half, name in ((0, "left"), (1, "right")):
    lines.append("usemtl " + name)
    for j in range(n):
        for i in range(n):
            if (i < n // 2) != (half == 0):
                continue
            a = j * (n + 1) + i + 1
            b, c, d = a + 1, a + n + 2, a + n + 1
            lines += ["f %d/%d %d/%d %d/%d" % (a, a, b, b, c, c), "f %d/%d %d/%d %d/%d" % (a, a, c, c, d, d)]
open(work + "/halves.obj", "w").write("\n".join(lines) + "\n")
open(work + "/plain.obj", "w").write("v 0.1 0.1 0.5\nv 0.9 0.1 0.5\nv 0.1 0.9 0.5\nf 1 2 3\n")
PY
timeout 240 "$program" "$work/halves.obj" --depth 5 --bake 128x128 "$work/baked.png" \
  --export "$work/halves.glb" >"$work/bake.out" 2>"$work/bake.err"
status=$?
[ "$status" -eq 0 ] || { echo "bake: status $status"; tail -5 "$work/bake.err"; exit 1; }
for m in left right; do
  [ -s "$work/baked_$m.png" ] || { echo "no baked_$m.png"; ls "$work"; exit 1; }
  grep -q "^\[bake\] wrote $work/baked_$m.png (128 x 128, [0-9]* texels covered, 0 written twice)" \
    "$work/bake.err" || { echo "no bake line for $m"; grep bake "$work/bake.err"; exit 1; }
done
if [ -x tools/gltf-validate ]; then
  tools/gltf-validate "$work/halves.glb" >"$work/halves.report" ||
    { echo "the baked .glb does not validate"; cat "$work/halves.report"; exit 1; }
fi
grep -q '"drawCallCount": 2' "$work/halves.report" || { echo "not one primitive per material"; exit 1; }
timeout 240 "$program" "$work/plain.obj" --depth 5 --bake 64x64 "$work/plain.png" \
  >"$work/plain.out" 2>"$work/plain.err"
status=$?
[ "$status" -eq 1 ] || { echo "plain: status $status, expected 1"; exit 1; }
grep -q "FATAL Error: $work/plain.obj: the model has no texture coordinates to bake into; --export FILE.glb gives a textured model without them" \
  "$work/plain.err" || { echo "plain: no refusal"; tail -3 "$work/plain.err"; exit 1; }
echo "glb, gltf and obj written; the export without a display gives the same bytes;" \
  "--bake writes a texture per material and a model in its own uvs; no uvs, no bake"

#!/usr/bin/env bash
# The export without the window loop, as a script runs it: --export alone writes the
# initial paint and ends with status 0; with --paint it writes the paint of that file
# (an all-red paint map of the paint map's size gives red vertices only); a paint map
# or a mesh that cannot be read ends with status 1 and the reason on standard error, no
# file and no box.
set -u
program=$1
model=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME ARGS...: the program on the model at depth 5, its status in $status.
run() {
  local name=$1
  shift
  timeout 240 "$program" "$model" --depth 5 "$@" >"$work/$name.out" 2>"$work/$name.err"
  status=$?
}

run initial --export "$work/initial.ply"
[ "$status" -eq 0 ] || { echo "initial: status $status"; cat "$work/initial.err"; exit 1; }
grep -qxF "[export] wrote $work/initial.ply (4800 vertices, 9600 triangles)" "$work/initial.err" ||
  { echo "initial: no export line"; cat "$work/initial.err"; exit 1; }
grep -qxF "* data folder is '.'" "$work/initial.err" || { echo "no data folder line"; exit 1; }
size=$(sed -n 's/^\[TileManager\] tile map resolution is \([0-9]*\)x\([0-9]*\) pixels$/\1 \2/p' \
  "$work/initial.out")
[ -n "$size" ] || { echo "no tile map size"; cat "$work/initial.out"; exit 1; }

python3 - "$work/red.png" $size <<'PY' || exit 1
import struct, sys, zlib
# The paint map is square, of the tile map's larger side.
path = sys.argv[1]
w = h = max(int(sys.argv[2]), int(sys.argv[3]))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + b"\xff\0\0" * w for _ in range(h))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(path, "wb").write(png)
PY

run red --paint "$work/red.png" --export "$work/red.ply"
[ "$status" -eq 0 ] || { echo "red: status $status"; cat "$work/red.err"; exit 1; }
python3 - "$work/initial.ply" "$work/red.ply" <<'PY' || exit 1
import struct, sys
def colours(path):
    data = open(path, "rb").read()
    body = data.index(b"end_header\n") + 11
    n = int(data[:body].split(b"element vertex ")[1].split(b"\n")[0])
    return [struct.unpack_from("<3B", data, body + 27 * v + 24) for v in range(n)]
initial, red = colours(sys.argv[1]), colours(sys.argv[2])
if len(red) != 4800 or any(c != (255, 0, 0) for c in red):
    sys.exit("red.ply: not every vertex is red")
if sum(c == (255, 0, 0) for c in initial) > 0:
    sys.exit("initial.ply: red vertices")
PY

# fail NAME REASON ARGS...: an export run that fails ends with status 1, REASON on
# standard error and neither a file nor a box waiting for a click.
fail() {
  local name=$1 reason=$2
  shift 2
  timeout 240 "$program" "$@" --depth 5 --export "$work/$name.ply" >"$work/$name.out" \
    2>"$work/$name.err"
  local status=$?
  [ "$status" -eq 1 ] || { echo "$name: status $status, expected 1"; cat "$work/$name.err"; exit 1; }
  grep -q "FATAL Error: .*$reason" "$work/$name.err" ||
    { echo "$name: no reason"; cat "$work/$name.err"; exit 1; }
  [ ! -e "$work/$name.ply" ] || { echo "$name: a file was written"; exit 1; }
}
fail missing_paint absent.png "$model" --paint "$work/absent.png"
fail missing_mesh absent.mesh "$work/absent.mesh"

# Options before the mesh: the mesh is the first argument that is no option and no
# option's value.
timeout 240 "$program" --depth 5 --export "$work/first.ply" "$model" >"$work/first.out" \
  2>"$work/first.err"
status=$?
[ "$status" -eq 0 ] || { echo "options first: status $status"; cat "$work/first.err"; exit 1; }
cmp -s "$work/first.ply" "$work/initial.ply" || { echo "options first: another export"; exit 1; }

# Under a file-size limit the write fails like a full disk (no SIGXFSZ): status 1, the
# reason, no file and no temporary left.
(ulimit -f 64; exec timeout 240 "$program" "$model" --depth 5 --export "$work/big.ply") \
  >"$work/big.out" 2>"$work/big.err"
status=$?
[ "$status" -eq 1 ] || { echo "file-size limit: status $status"; tail -3 "$work/big.err"; exit 1; }
grep -qxF "FATAL Error: Unable to save $work/big.ply (File too large)" "$work/big.err" ||
  { echo "file-size limit: no reason"; tail -3 "$work/big.err"; exit 1; }
[ -z "$(ls "$work" | grep '^big\.ply')" ] || { echo "file-size limit: left $(ls "$work")"; exit 1; }
echo "initial and red exports read back; a missing paint map or mesh ends with status 1;" \
  "options may come first; a write past the file-size limit is reported"

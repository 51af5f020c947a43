#!/usr/bin/env bash
# The program installed under a prefix and started from a folder without data: it
# uses the installed data folder and says so; with a GPU program missing there it
# shows the FATAL Error box before loading the mesh.
set -u
build=$1
source "$(dirname "$0")/window_helpers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "install failed"; exit 1; }
for f in bin/quiltmap bin/quiltmap-reader share/quiltmap/paint.cg share/quiltmap/default.tga \
  share/quiltmap/cg/quiltmap/fp_quiltmap.cg \
  share/quiltmap/cg/brindle/vp_tree.cg share/quiltmap/cg/brindle/fp_color_tree.cg \
  share/quiltmap/cg/brindle/octree_lookup.cg share/quiltmap/models/knot.mesh; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

mkdir "$work/elsewhere" && cd "$work/elsewhere" || exit 1
"$prefix/bin/quiltmap" "$prefix/share/quiltmap/models/knot.mesh" --depth 5 --export knot.ply \
  >out 2>err
status=$?
[ "$status" -eq 0 ] || { echo "installed run: status $status"; cat err; exit 1; }
grep -qxF "* data folder is '$prefix/share/quiltmap'" err || { echo "no data folder line"; cat err; exit 1; }
[ -s knot.ply ] || { echo "no export"; exit 1; }

# A GPU program missing: the box, before the mesh is loaded.
rm "$prefix/share/quiltmap/cg/brindle/vp_tree.cg"
"$prefix/bin/quiltmap" "$prefix/share/quiltmap/models/knot.mesh" --depth 5 --no-panel >out 2>err &
pid=$!
close_box "$pid" "FATAL Error" 60 || { cat err; kill "$pid"; exit 1; }
wait "$pid"
if grep -q "Loading mesh" err; then echo "the mesh was loaded before the check"; exit 1; fi
echo "installed run used $prefix/share/quiltmap; a missing program stopped before the mesh"

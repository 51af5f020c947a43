#!/usr/bin/env bash
# quiltmap on the bundled model (a shallow octree, to keep it quick) opens the window
# "Quiltmap", reports the extensions on standard error, and the key q closes it with
# status 0.
set -u
program=$1
model=$2
source "$(dirname "$0")/window_helpers.sh"
err=$(mktemp)
trap 'rm -f "$err"' EXIT

"$program" "$model" --depth 5 --no-panel 2>"$err" >/dev/null &
pid=$!
id=$(quiltmap_window "$pid")
if [ -z "$id" ]; then
  echo "no window titled Quiltmap appeared"; cat "$err"; kill "$pid"; exit 1
fi
# Only the press: the window is gone before a release could reach it.
xdotool keydown --window "$id" q
if ! exits "$pid" 120; then
  echo "q did not end the program"; kill "$pid"; exit 1
fi
wait "$pid"
status=$?
[ "$status" -ne 124 ] || { echo "q did not end the program"; exit 1; }
[ "$status" -eq 0 ] || { echo "status $status, expected 0"; cat "$err"; exit 1; }
for line in "      zeph v1.80" "-> initializing extensions" "[ OK ] GL_EXT_texture3D (required)" \
            "[ OK ] GL_EXT_framebuffer_object" "[ OK ] GL_ARB_shader_objects"; do
  grep -qxF -- "$line" "$err" || { echo "missing report line: $line"; cat "$err"; exit 1; }
done
echo "window shown, extension report printed, q ended with status 0"

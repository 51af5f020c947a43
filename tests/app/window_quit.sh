#!/usr/bin/env bash
# quiltmap on the bundled model (a shallow octree, to keep it quick) opens the window "Quiltmap", reports the extensions on
# standard error, and the key q closes it with status 0.
set -u
program=$1
model=$2
err=$(mktemp)
trap 'rm -f "$err"' EXIT
. "$(dirname "$0")/window_steps.sh"

"$program" "$model" --depth 5 2>"$err" >/dev/null &
pid=$!
id=$(window_of "$pid" Quiltmap 60)
if [ -z "$id" ]; then
  echo "no window titled Quiltmap appeared"; cat "$err"; kill "$pid"; exit 1
fi
key_to_end "$pid" "$id" q 120
status=$?
[ "$status" -ne 124 ] || { echo "q did not end the program"; exit 1; }
[ "$status" -eq 0 ] || { echo "status $status, expected 0"; cat "$err"; exit 1; }
for line in "      zeph v1.80" "-> initializing extensions" "[ OK ] GL_EXT_texture3D (required)" \
            "[ OK ] GL_EXT_framebuffer_object" "[ OK ] GL_ARB_shader_objects"; do
  grep -qxF -- "$line" "$err" || { echo "missing report line: $line"; cat "$err"; exit 1; }
done
echo "window shown, extension report printed, q ended with status 0"

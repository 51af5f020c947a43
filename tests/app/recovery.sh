#!/usr/bin/env bash
# Nothing lost, as a user meets it, on the bundled model in a fresh working folder:
#   --session rec.qms (autosave every 60 s, the default): a stroke, the autosave, then
#     SIGKILL; the session again with --recover: the stroke is back, the grab equal to
#     the one before the kill; q then removes the recovery file;
#   no session, --autosave 2: a stroke, the autosave of knot.recovery.qms, SIGKILL; the
#     model again with --recover: the stroke is back; with --no-recover it is not.
# Prints the times: stroke to autosave, start to restored window.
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
start() {
  run=$((run + 1))
  log="$out/run$run.log"
  started=$SECONDS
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
logged() { wait_for "$pid" "${2:-30}" grep -qF "$1" "$log" || finish; }
killed() {
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  pid=
}
quit() {
  xdotool keydown --window "$id" q
  exits "$pid" 60 || { echo "q did not end the program"; finish; }
  wait "$pid"
  pid=
}

# ---- A session: a stroke, the autosave a minute later at most, SIGKILL ----
start knot.mesh --depth 5 --session rec.qms
logged "[Session] saved rec.qms (1 layer,"
shot before
python3 "$check" path "$out/before.ppm" >"$out/path.txt" || { cat "$out/path.txt"; finish; }
drag_path "$id" "$out/path.txt"
painted=$SECONDS
shot painted
python3 "$check" painted "$out/before.ppm" "$out/painted.ppm" "$out/path.txt" || finish
logged "[Session] autosaved rec.recovery.qms" 90
autosaved=$SECONDS
killed
[ -e rec.recovery.qms ] || { echo "no recovery file after the kill"; exit 1; }
echo "stroke to autosave: $((autosaved - painted)) s (at most 60 s after the last one)"

start --session rec.qms --recover
logged "[Session] opening rec.recovery.qms"
logged "[Session] opened rec.recovery.qms"
echo "start to restored window: $((SECONDS - started)) s"
shot recovered
python3 "$check" same "$out/painted.ppm" "$out/recovered.ppm" || finish
quit
[ -e rec.recovery.qms ] && { echo "a clean exit left the recovery file"; exit 1; }

# ---- No session: the model's recovery file in the working folder ----
start knot.mesh --depth 5 --autosave 2
shot fresh
drag_path "$id" "$out/path.txt"
shot painted2
logged "[Session] autosaved knot.recovery.qms"
killed
start knot.mesh --depth 5 --no-recover
shot skipped
python3 "$check" same "$out/fresh.ppm" "$out/skipped.ppm" || finish
killed
start knot.mesh --depth 5 --recover
logged "[Session] opened knot.recovery.qms"
shot recovered2
python3 "$check" same "$out/painted2.ppm" "$out/recovered2.ppm" || finish
quit
echo "recovery: the paint survived SIGKILL with and without a session"

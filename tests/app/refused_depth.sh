#!/usr/bin/env bash
# quiltmap with a depth it refuses (0 and 20) or a ray grid past its limit (20000): the
# "FATAL Error" box, no build at all
# (no construction timer on standard output), status 0 once the box is closed.
set -u
program=$1
model=$2
source "$(dirname "$0")/window_helpers.sh"
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

for depth in 0 20; do
  "$program" "$model" --depth "$depth" >"$out" 2>"$err" &
  pid=$!
  close_box "$pid" "FATAL Error" 30 || { echo "depth $depth"; cat "$err"; kill "$pid"; exit 1; }
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || { echo "depth $depth: status $status, expected 0"; cat "$err"; exit 1; }
  if grep -q "construction time\|computeIntersections" "$out"; then
    echo "depth $depth: a build was timed:"; cat "$out"; exit 1
  fi
  grep -qxF "* max depth    set to $depth" "$err" || { echo "depth $depth: no echo"; exit 1; }
done
# A ray grid past its limit is refused the same way, before the construction timer.
"$program" "$model" --maxres 20000 >"$out" 2>"$err" &
pid=$!
close_box "$pid" "FATAL Error" 30 || { echo "maxres 20000"; cat "$err"; kill "$pid"; exit 1; }
wait "$pid"
grep -q "FATAL Error: \[IntersectionCube\] resolution 20000 is out of range" "$err" ||
  { echo "maxres 20000: no message"; cat "$err"; exit 1; }
if grep -q "construction time\|computeIntersections" "$out"; then
  echo "maxres 20000: a build was timed:"; cat "$out"; exit 1
fi
echo "depths 0 and 20 and max res 20000 refused with the FATAL Error box before any build"

# Helpers of the tests that use quiltmap's window as a user does. Sourced by scripts
# that set grab (the grab_window helper), out (the output folder), pid (the running
# program) and log (its standard error), and define finish (ends the test as failed).

# Waits for the window of $pid and sets id; moves it away from the corner where the
# small windows of other GL tests open; waits for the build's timer line in the file
# $1 (the program's standard output), then gives the window a few frames and the focus.
await_window() {
  id=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" --name "^Quiltmap$" | head -n 1)
  [ -n "$id" ] || { echo "no window titled Quiltmap appeared"; cat "$log"; finish; }
  xdotool windowmove --sync "$id" 240 240
  for _ in $(seq 1 240); do
    grep -q "total construction time" "$1" && break
    kill -0 "$pid" 2>/dev/null || { echo "quiltmap ended during the build"; cat "$log"; exit 1; }
    sleep 1
  done
  grep -q "total construction time" "$1" || { echo "the build did not end"; finish; }
  sleep 3
  xdotool windowfocus --sync "$id"
}

# The window as out/$1.ppm, after two seconds for the frames to follow.
shot() { sleep 2; "$grab" "$id" "$out/$1.ppm" || finish; }
key() { xdotool key --window "$id" "$1"; }

# A left drag through the "x y" points of file $1, window coordinates: pressed at
# the first, moved through the others, released at the last.
drag() {
  local first=1
  while read -r x y; do
    if [ "$first" = 1 ]; then
      xdotool mousemove --window "$id" "$x" "$y" mousedown 1
      sleep 1
      first=0
    else
      xdotool mousemove --window "$id" "$x" "$y"
      sleep 0.05
    fi
  done <"$1"
  sleep 0.5
  xdotool mouseup 1
}

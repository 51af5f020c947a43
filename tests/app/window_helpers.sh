# Helpers of the end-to-end tests, sourced by them: quiltmap's window is found by the
# process id, keys are sent to that window only, and the tests wait by polling a log
# or the window itself, each wait with a limit.

# wait_for PID SECONDS COMMAND...: polls COMMAND every 0.05 s until it succeeds;
# fails when PID ends first or after SECONDS.
wait_for() {
  local pid=$1 limit=$2
  shift 2
  local end=$((SECONDS + limit))
  until "$@"; do
    if ! kill -0 "$pid" 2>/dev/null; then echo "the program ended while waiting for: $*"; return 1; fi
    if [ "$SECONDS" -ge "$end" ]; then echo "waited $limit s in vain for: $*"; return 1; fi
    sleep 0.05
  done
}

# find_window PID TITLE: the id of the process's shown window titled TITLE, searched
# again every 0.1 s for up to 60 s; fails at once when the process has ended. A search
# ends with an X error when a window of another program goes away while it is read,
# which the tests running beside this one do all the time: such a search just counts
# as a miss.
find_window() {
  local end=$((SECONDS + 60)) id
  while [ "$SECONDS" -lt "$end" ]; do
    id=$(xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | head -n 1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# quiltmap_window PID: the id of the program's GL window titled Quiltmap (not the
# dialogs of the same process, nor the windows of other programs).
quiltmap_window() { find_window "$1" Quiltmap; }

# dialog_window PID TITLE: the id of a dialog of the process, once it is shown.
dialog_window() { find_window "$1" "$2"; }

# close_box PID TITLE SECONDS: presses Return in the process's box titled TITLE, once it
# is shown, and waits up to SECONDS for the process to end; its status is then in $? of
# the caller's `wait`. Fails with a message when the box does not appear, the process
# ended before it was closed or Return does not end the process.
close_box() {
  local id
  id=$(dialog_window "$1" "$2") || { echo "no $2 box appeared"; return 1; }
  kill -0 "$1" || { echo "the program ended before its $2 box was closed"; return 1; }
  # GTK dialogs take keys only through the keyboard focus.
  xdotool windowfocus --sync "$id"
  xdotool key Return
  exits "$1" "$3" || { echo "Return did not close the $2 box"; return 1; }
}

# handled ID PID LOG: sends \ to window ID and waits until its two view lines are in
# LOG; every input sent before it has then reached the program's handlers.
handled() {
  local want=$(($(grep -c '^(' "$3") + 2))
  xdotool key --window "$1" backslash
  wait_for "$2" 30 view_lines_reach "$3" "$want"
}
view_lines_reach() { [ "$(grep -c '^(' "$1")" -ge "$2" ]; }

# exits PID SECONDS: waits up to SECONDS for PID, which the caller started, to end;
# its status is then in $? of the caller's `wait`.
exits() {
  local end=$((SECONDS + $2))
  while kill -0 "$1" 2>/dev/null; do
    if [ "$SECONDS" -ge "$end" ]; then return 1; fi
    sleep 0.05
  done
}

# drag_path ID FILE: a left drag in window ID through the "x y" points of FILE, window
# coordinates: pressed at the first, held there a moment, moved through the others at
# a hand's pace, released at the last; one xdotool run.
drag_path() {
  local steps=() first=1
  while read -r x y; do
    steps+=(mousemove --window "$1" "$x" "$y")
    if [ "$first" = 1 ]; then steps+=(mousedown 1 sleep 0.2); first=0; else steps+=(sleep 0.02); fi
  done <"$2"
  xdotool "${steps[@]}" sleep 0.1 mouseup 1
}

# open_built PROGRAM MODEL OUT GRAB: starts PROGRAM on MODEL at depth 5 with its output
# in OUT (quiltmap.out, quiltmap.log), finds its window, moves it away from the corner
# where the small windows of other GL tests open and waits for the build. Sets pid, id
# and log and the helpers finish (kill and fail), key NAME (to the window only) and
# shot NAME (a grab into OUT once the window shows everything sent before, the pointer
# moved off the window first so that no brush outline shows).
open_built() {
  local program=$1 model=$2
  out=$3
  grab=$4
  log="$out/quiltmap.log"
  mkdir -p "$out"
  rm -f "$out"/*.ppm
  "$program" "$model" --depth 5 --no-panel >"$out/quiltmap.out" 2>"$log" &
  pid=$!
  finish() { kill "$pid" 2>/dev/null; exit 1; }
  key() { xdotool key --window "$id" "$1"; }
  shot() {
    xdotool mousemove 0 0
    handled "$id" "$pid" "$log" || finish
    "$grab" --settle "$id" "$out/$1.ppm" || finish
  }
  id=$(quiltmap_window "$pid")
  [ -n "$id" ] || { echo "no window titled Quiltmap appeared"; cat "$log"; finish; }
  xdotool windowmove --sync "$id" 240 240
  wait_for "$pid" 240 grep -q "total construction time" "$out/quiltmap.out" || { cat "$log"; finish; }
}

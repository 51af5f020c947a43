# Steps of the window tests, sourced by them.

# window_of PID TITLE SECONDS: prints the id of the visible window of process PID
# titled TITLE once it shows (nothing after SECONDS).
window_of() {
  timeout "$3" xdotool search --sync --onlyvisible --pid "$1" --name "^$2\$" | head -n 1
}

# key_to_end PID WINDOW KEY SECONDS: types KEY into WINDOW, waits up to SECONDS for
# process PID to end and returns its status; 124 (and the process killed) when it
# does not end.
key_to_end() {
  xdotool windowfocus --sync "$2"
  xdotool key "$3"
  if ! timeout "$4" tail --pid="$1" -f /dev/null; then
    kill "$1"
    return 124
  fi
  wait "$1"
}

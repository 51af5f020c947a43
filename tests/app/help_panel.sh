#!/usr/bin/env bash
# The on-screen text as a user meets it: quiltmap on the bundled model, grabbed at its
# first frames and 4 seconds later on the white start-up background, then likewise
# after the keys 1 (black), 2 (white) and 3 (dark grey). The check finds the frame
# rate at the top right and the help lines at the lower left, white with a dark
# outline. The grabs stay in the output folder for a look.
set -u
program=$1
model=$2
grab=$3
check=$4
out=$5
source "$(dirname "$0")/window_helpers.sh"
mkdir -p "$out"
rm -f "$out"/*.ppm
log="$out/quiltmap.log"

"$program" "$model" --depth 5 --no-panel >"$out/quiltmap.out" 2>"$log" &
pid=$!
finish() { kill "$pid" 2>/dev/null; exit 1; }
id=$(quiltmap_window "$pid")
[ -n "$id" ] || { echo "no window titled Quiltmap appeared"; cat "$log"; finish; }
xdotool windowmove --sync "$id" 240 240

# The first frame of the normal view writes the help text.
wait_for "$pid" 240 grep -q -- "---= HELP =---" "$log" || { cat "$log"; finish; }
shot() { "$grab" "$id" "$out/$1.ppm" || finish; }
sleep 1  # the first frame on the screen
shot white_start
sleep 4
shot white_later
for k in 1 2 3; do
  xdotool key --window "$id" "$k"
  sleep 0.5
  shot "key${k}_start"
  sleep 4
  shot "key${k}_later"
done
xdotool keydown --window "$id" q
exits "$pid" 60 || finish
python3 "$check" "$out" || exit 1

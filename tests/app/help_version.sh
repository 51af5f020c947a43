#!/usr/bin/env bash
# --help prints the usage with every option and every key of the window on standard
# output and ends with status 0, before any window; --version prints the version; both leave standard error empty.
set -u
program=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$program" --help >"$work/out" 2>"$work/err" </dev/null
status=$?
[ "$status" -eq 0 ] || { echo "--help: status $status"; exit 1; }
[ ! -s "$work/err" ] || { echo "--help wrote on standard error"; cat "$work/err"; exit 1; }
grep -q "^Usage: quiltmap MESH \[options\]$" "$work/out" || { echo "no usage line"; exit 1; }
for option in --cg_path --depth --mincov --tileres --maxres --cells --paint --smooth --export \
  --visible-only --blend-faces --help --version; do
  grep -q -- "^  $option" "$work/out" || { echo "--help lacks $option"; exit 1; }
done
grep -q "^Keys in the window:$" "$work/out" || { echo "--help lists no keys"; exit 1; }
for key in "q  " "o  " "v  " "h  " "y  " "Y  " "b  " "n  " "Ctrl+Z"; do
  grep -q -- "^  $key" "$work/out" || { echo "--help lacks the key $key"; exit 1; }
done
"$program" models.obj -h >"$work/out2" 2>&1 && cmp -s "$work/out" "$work/out2" ||
  { echo "-h after a mesh path differs"; exit 1; }
"$program" --version >"$work/out" 2>"$work/err" </dev/null
status=$?
[ "$status" -eq 0 ] || { echo "--version: status $status"; exit 1; }
[ "$(cat "$work/out")" = "quiltmap $version" ] || { echo "--version: $(cat "$work/out")"; exit 1; }
[ ! -s "$work/err" ] || { echo "--version wrote on standard error"; exit 1; }
echo "help and version"

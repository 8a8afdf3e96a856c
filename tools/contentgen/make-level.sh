#!/bin/sh
# Writes the survival level korva-player plays: the level without its grid (with the level tools'
# assembly), from which korva-testhost bakes the grid's settings, then the level again with the
# settings on its path finder, which scans the grid when the level starts. The description and
# the baked settings stay beside each other in OUT/survival-src.
# usage: make-level.sh KORVA_MKDATA MANAGED_DIR CONTENT_DIR KORVA_TESTHOST OUT
set -e
mkdata=$1 managed=$2 content=$3 testhost=$4 out=$5
src="$out/survival-src"
rm -rf "$src" "$out/survival" "$out/survival-bake"
mkdir -p "$src"
cp -R "$content/survival" "$content/sample" "$src/"
# The level's sounds, synthesised from their description beside the level's folder.
/usr/bin/python3 "$(dirname "$0")" sounds "$content/sounds/sounds.txt" "$src/sounds"
level="$src/survival/survival.txt"
awk '{ if (!done && seen && $0 !~ /^assembly /) { print "assembly LevelTools.dll"; done = 1 }
       if ($0 ~ /^assembly /) seen = 1; print }' "$level" > "$src/survival/bake.txt"
grep -q '^assembly LevelTools.dll$' "$src/survival/bake.txt"
"$mkdata" --managed "$managed" "$src/survival/bake.txt" "$out/survival-bake/Data" > "$out/survival-bake.log" 2>&1 ||
  { cat "$out/survival-bake.log"; exit 1; }
"$testhost" --bundle "$out/survival-bake" --bake LevelTools.SurvivalGrid.Settings "$src/survival/survival.settings" \
  >> "$out/survival-bake.log" 2>&1 || { cat "$out/survival-bake.log"; exit 1; }
finder='script "Path Finder" PathFinder'
sed "s|^$finder\$|$finder graphStore.savedData=@survival.settings|" "$level" > "$src/survival/survival-grid.txt"
grep -q "^$finder graphStore.savedData=@survival.settings\$" "$src/survival/survival-grid.txt"
"$mkdata" --managed "$managed" "$src/survival/survival-grid.txt" "$out/survival/Data" > "$out/levels-survival.log" 2>&1 ||
  { cat "$out/levels-survival.log"; exit 1; }
rm -rf "$out/survival-bake"

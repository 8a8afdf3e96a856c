#!/bin/sh
# Bakes the grid settings every mission's path finder carries (LevelTools.MissionGrid): a bundle
# of one empty level with the level tools' assembly, on which korva-testhost runs the bake.
# usage: bake-grid.sh KORVA_MKDATA MANAGED_DIR KORVA_TESTHOST OUT_FILE
set -e
mkdata=$1 managed=$2 testhost=$3 out=$4
work="$out.bake"
rm -rf "$work"
mkdir -p "$work"
cat > "$work/bake.txt" <<'LEVEL'
assembly Assembly-CSharp-firstpass.dll
assembly Assembly-CSharp.dll
assembly LevelTools.dll
level
object "Path Finder" 0 0 0
script "Path Finder" PathFinder scanAtStart=false
LEVEL
"$mkdata" --managed "$managed" "$work/bake.txt" "$work/bundle/Data" > "$work/bake.log" 2>&1 ||
  { cat "$work/bake.log"; exit 1; }
"$testhost" --bundle "$work/bundle" --bake LevelTools.MissionGrid.Settings "$out" >> "$work/bake.log" 2>&1 ||
  { cat "$work/bake.log"; exit 1; }
rm -rf "$work"

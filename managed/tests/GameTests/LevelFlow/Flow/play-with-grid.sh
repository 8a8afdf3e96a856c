#!/bin/sh
# Plays a copy of the survival level with the grid its soldiers walk on: writes the test copy
# with the grid's settings that the level build baked (the shipped level's own) on its path
# finder (scanned when the level starts), then korva-player plays it headless with the recorded
# taps and the check reads its log.
# usage: play-with-grid.sh KORVA_MKDATA MANAGED_DIR CONTENT_DIR TEST_LINES OUT GRID_SETTINGS
#                          PLAYER FRAMES TOUCH_SCRIPT PYTHON CHECK [PLAYER_ARGUMENT...]
set -e
mkdata=$1 managed=$2 content=$3 lines=$4 out=$5 settings=$6 player=$7 frames=$8 touch=$9
shift 9
python=$1 check=$2
shift 2
here=$(dirname "$0")
# The player keeps its preferences and saves under KORVA_HOME: a fresh one for every run.
[ -n "$KORVA_HOME" ] && rm -rf "$KORVA_HOME"
sh "$here/make-test-copy.sh" "$mkdata" "$managed" "$content" "$lines" "$out"
src="$out/src/survival"
cp "$settings" "$src/survival.settings"
finder='script "Path Finder" PathFinder'
sed "s|^$finder\$|$finder graphStore.savedData=@survival.settings|" "$src/survival-test.txt" > "$src/grid.txt"
grep -q "^$finder graphStore.savedData=@survival.settings\$" "$src/grid.txt"
rm -rf "$out/grid"
"$mkdata" --managed "$managed" "$src/grid.txt" "$out/grid/Data" > "$out/grid-mkdata.log" 2>&1 || { cat "$out/grid-mkdata.log"; exit 1; }
"$player" --headless --bundle "$out/grid" --frames "$frames" --virtual-time --seed 7 --touch-script "$touch" "$@" > "$out/player.log" 2>&1
exec "$python" "$check" "$out/player.log"

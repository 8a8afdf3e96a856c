#!/bin/sh
# The survival level's test copy with a grid, played twice by korva-player: once with the grid's
# settings only, so that it scans when it starts, and once with the start-up cache that
# korva-testhost --bake wrote from the scanned grid, so that it loads the nodes without a scan.
# check_survival_grid.py then compares the two runs' logs.
# usage: survival-bake.sh KORVA_MKDATA MANAGED_DIR CONTENT_DIR FLOW_DIR HERE TESTHOST PLAYER PYTHON OUT
set -e
mkdata=$1 managed=$2 content=$3 flow=$4 here=$5 testhost=$6 player=$7 python=$8 out=$9
sh "$flow/make-test-copy.sh" "$mkdata" "$managed" "$content" "$here/survival-grid.txt" "$out"
src="$out/src/survival"
"$testhost" --bundle "$out/bundle" --bake GridGraphTests.GridBake.SurvivalSettings "$src/survival.settings"
"$testhost" --bundle "$out/bundle" --bake GridGraphTests.GridBake.SurvivalCache "$src/survival.cache"
finder='script "Path Finder" PathFinder'
for run in scanned cached; do
  if [ $run = scanned ]; then fields='graphStore.savedData=@survival.settings'
  else fields='graphStore.startupCache=@survival.cache graphStore.cacheAtStartup=true'; fi
  sed "s|^$finder\$|$finder $fields|" "$src/survival-test.txt" > "$src/$run.txt"
  grep -q "^$finder $fields\$" "$src/$run.txt"
  "$mkdata" --managed "$managed" "$src/$run.txt" "$out/$run/Data" > "$out/$run-mkdata.log" 2>&1 ||
    { cat "$out/$run-mkdata.log"; exit 1; }
  "$player" --headless --bundle "$out/$run" --virtual-time --frames 150 > "$out/$run.log" 2>&1
done
exec "$python" "$here/check_survival_grid.py" "$out/scanned.log" "$out/cached.log"

#!/bin/sh
# Two recorded runs of the same bundle with the same seed and touch script give byte-identical
# frames and the same log. The log's wall-clock measurements and the process's own addresses
# differ from run to run by their nature and are left out of the comparison.
# Arguments: korva-player, bundle, touch script, scratch folder.
player=$1
bundle=$2
touches=$3
work=$4
rm -rf "$work" && mkdir -p "$work" || exit 1
for run in 1 2; do
  "$player" --bundle "$bundle" --seed 7 --virtual-time --touch-script "$touches" --frames 200 \
      --capture "$work/frames$run" > "$work/log$run" 2>&1 || { cat "$work/log$run"; exit 1; }
  sed -E -e '/registered mono modules|Completed reload, in|^PlayerLoop: /d' \
      -e 's/Operation took [0-9.]+ ms/Operation took (time) ms/' "$work/log$run" > "$work/kept$run"
done
count=$(ls "$work/frames1" | wc -l)
[ "$count" -eq 200 ] || { echo "run 1 captured $count frames, not 200"; exit 1; }
diff -r "$work/frames1" "$work/frames2" > /dev/null || { echo "the captured frames differ"; exit 1; }
diff "$work/kept1" "$work/kept2" || { echo "the logs differ"; exit 1; }
grep -q "^Loaded level 1 \"Level1\" at frame 101$" "$work/kept1" || { echo "no load of level 1 in the log"; exit 1; }
echo "recorded runs: 200 frames and $(wc -l < "$work/kept1") log lines alike"

#!/bin/sh
# Writes script_fields.txt's bundle and plays it three times: twice with seed 7, once with seed
# 8, 32 frames each. Prints how often each line of random draws came (the two seed-7 runs must
# agree), then the field, spawn and position reports of the first run.
# Arguments: korva-mkdata, korva-player, description, scratch.
mkdata=$1
player=$2
description=$3
work=$4
rm -rf "$work" && "$mkdata" "$description" "$work/Data" > /dev/null || exit 1
for run in a b c; do
  seed=7
  [ $run = c ] && seed=8
  "$player" --bundle "$work" --frames 32 --virtual-time --seed $seed > "$work/log-$run" || exit 1
done
grep -h RandomReport "$work"/log-* | uniq -c
for report in FieldReport SpawnReport PositionReport; do grep -h "^$report" "$work/log-a"; done

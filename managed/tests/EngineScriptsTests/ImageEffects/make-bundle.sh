#!/bin/sh
# Writes the image effects' test bundle: the scene description with the effect shaders the build
# wrote, the test shaders, the sample's checker texture and a round bokeh sprite drawn by
# ImageMagick beside it, then korva-mkdata's Data folder.
# usage: make-bundle.sh MKDATA MANAGED_DIR SOURCE_DIR EFFECT_SHADERS TEST_SHADERS CHECKER_PNG OUT
set -e
mkdata=$1 managed=$2 source=$3 effects=$4 marks=$5 checker=$6 out=$7
rm -rf "$out"
mkdir -p "$out"
cp "$source/scene.txt" "$effects"/*.shader "$marks"/*.shader "$out/"
cp "$checker" "$out/checker.png"
convert -size 32x32 xc:black -fill white -draw 'circle 15.5,15.5 15.5,3' "$out/bokeh.png"
"$mkdata" --managed "$managed" "$out/scene.txt" "$out/bundle/Data" > /dev/null

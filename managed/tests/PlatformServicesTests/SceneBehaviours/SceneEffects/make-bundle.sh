#!/bin/sh
# Writes the scene effects' test bundle: the scene description with the effect shaders the build
# wrote and the test shaders beside it, then korva-mkdata's Data folder.
# usage: make-bundle.sh MKDATA MANAGED_DIR SOURCE_DIR EFFECT_SHADERS TEST_SHADERS OUT
set -e
mkdata=$1 managed=$2 source=$3 effects=$4 tests=$5 out=$6
rm -rf "$out"
mkdir -p "$out"
cp "$source/scene.txt" "$effects"/*.shader "$tests"/*.shader "$out/"
"$mkdata" --managed "$managed" "$out/scene.txt" "$out/bundle/Data" > /dev/null

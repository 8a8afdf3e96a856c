#!/bin/sh
# Builds the test theme archives from the skin texts beside this script: the PNGs (with their
# double-resolution variants) are drawn by ImageMagick, and `zip -r` stores the root folder
# first. Writes OUT/lantreltheme.lantreltheme and OUT/flattheme.lantreltheme (whose first entry
# is a file, so it has no root folder).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$1
# ImageMagick itself, not a stand-in earlier on PATH.
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/lantreltheme"
mkdir -p "$root/images/global_components" "$root/images/tabs" "$root/images/rows" \
         "$root/images/ipad_specific"
cp -R "$here"/skins/. "$root/"

png() {  # png NAME WIDTH HEIGHT SCALE DRAW...
  name=$1; w=$2; h=$3; s=$4; shift 4
  "$convert" -size "$((w * s))x$((h * s))" "$@" -define png:exclude-chunks=date,time \
    "PNG32:$root/$name"
}
both() {  # both PATH-WITHOUT-.png WIDTH HEIGHT DRAW...
  base=$1; w=$2; h=$3; shift 3
  png "$base.png" "$w" "$h" 1 "$@"
  png "$base@2x.png" "$w" "$h" 2 "$@"
}
both images/global_components/badge 26 22 xc:none -fill '#d01010' -draw 'roundrectangle 1,1 24,20 9,9'
# The double-resolution badge is drawn at its own size so it is not a scaled copy.
"$convert" -size 52x44 xc:none -fill '#d01010' -draw 'roundrectangle 2,2 49,41 18,18' \
  -define png:exclude-chunks=date,time "PNG32:$root/images/global_components/badge@2x.png"
both images/global_components/statusbar 320 20 xc:'#101010'
both images/global_components/tabbar 320 49 gradient:'#3a4a6a-#10182a'
both images/global_components/background 16 16 xc:'#182030'
both images/tabs/tab 107 49 xc:none -fill '#ffffff30' -draw 'rectangle 4,4 102,44'
# Only the double-resolution pressed tab ships: a single-resolution screen halves it on first use.
png images/tabs/tab_down@2x.png 107 49 2 xc:none -fill '#ffd040c0' -draw 'rectangle 8,8 205,89'
both images/rows/row 320 60 gradient:'#2a3450-#1a2238'
both images/rows/placeholder 44 44 xc:'#707880'
both images/rows/button 62 36 xc:none -fill '#2f7de1' -draw 'roundrectangle 0,0 61,35 8,8'
both images/rows/button_down 62 36 xc:none -fill '#1a4f96' -draw 'roundrectangle 0,0 61,35 8,8'
both images/rows/switch_on 80 28 xc:none -fill '#34c759' -draw 'roundrectangle 0,0 79,27 13,13'
png images/ipad_specific/spinner.png 37 37 1 xc:none -stroke white -strokewidth 4 -fill none \
  -draw 'arc 4,4 32,32 0,300'

mkdir -p "$out"
rm -f "$out/lantreltheme.lantreltheme" "$out/flattheme.lantreltheme"
(cd "$work" && zip -q -r -X "$out/lantreltheme.lantreltheme" lantreltheme)
(cd "$root" && zip -q -X "$out/flattheme.lantreltheme" master.ctd globalnav_portrait.ctd \
   $(cd "$root" && find images -name '*.png' | sort))

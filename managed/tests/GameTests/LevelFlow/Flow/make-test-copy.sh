#!/bin/sh
# Writes the test copy of the survival level: the level's description with the test lines
# appended (their assembly lines after the level's own, since scripts follow the assemblies),
# beside the files it reads, and its bundle.
# usage: make-test-copy.sh KORVA_MKDATA MANAGED_DIR CONTENT_DIR TEST_LINES OUT_DIR
set -e
mkdata=$1 managed=$2 content=$3 lines=$4 out=$5
rm -rf "$out"
mkdir -p "$out/src"
cp -R "$content/survival" "$content/sample" "$out/src/"
# The level's sounds, synthesised from their description beside the level's folder.
/usr/bin/python3 "$content/../tools/contentgen" sounds "$content/sounds/sounds.txt" "$out/src/sounds"
awk -v lines="$lines" '
  FNR == 1 { while ((getline extra < lines) > 0) if (extra ~ /^assembly /) assemblies = assemblies extra "\n" }
  { if (done == 0 && $0 !~ /^assembly / && seen) { printf "%s", assemblies; done = 1 } if ($0 ~ /^assembly /) seen = 1; print }
' "$content/survival/survival.txt" > "$out/src/survival/survival-test.txt"
grep -v '^assembly ' "$lines" >> "$out/src/survival/survival-test.txt"
"$mkdata" --managed "$managed" "$out/src/survival/survival-test.txt" "$out/bundle/Data" > "$out/mkdata.log" 2>&1 || { cat "$out/mkdata.log"; exit 1; }

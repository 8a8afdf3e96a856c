#!/bin/sh
# What the player says to someone who starts it wrongly: each case's exit status and the lines
# that name what it looked at and why it stopped (the start-up's own lines stay too).
# Arguments: korva-player, a good bundle (with a level flow that loads level 1 at frame 100),
# scratch folder.
player=$1
good=$2
work=$3
rm -rf "$work" && mkdir -p "$work/empty" || exit 1
: > "$work/file"
failures=0

# expect NAME STATUS TEXT... -- ARGUMENTS...: the run's status and every TEXT in its output.
expect() {
  name=$1 status=$2
  shift 2
  texts=""
  while [ "$1" != "--" ]; do texts="$texts$1
"; shift; done
  shift
  (cd "$work" && "$player" "$@") > "$work/$name.out" 2>&1
  got=$?
  if [ "$got" -ne "$status" ]; then
    echo "$name: exit status $got, not $status"; cat "$work/$name.out"; failures=$((failures + 1))
    return
  fi
  printf '%s' "$texts" | while IFS= read -r text; do
    grep -qF -- "$text" "$work/$name.out" || { echo "$name: no line with: $text"; exit 1; }
  done || { cat "$work/$name.out"; failures=$((failures + 1)); }
}

bin=$(cd "$(dirname "$player")" && pwd)
started="No mainData file was found, quitting player!"
usage="usage: korva-player [--bundle] DIR"
expect no-arguments 1 "korva-player: no bundle folder given, and $bin (the player's own folder) holds no Data/mainData" \
  "$usage" "$started" "   engine intialization failed" --
expect missing 1 "korva-player: the bundle folder $work/missing does not exist" "$usage" "$started" \
  -- "$work/missing"
expect empty 1 "korva-player: the bundle folder $work/empty is empty" "$usage" "$started" \
  -- --bundle "$work/empty"
expect file 1 "korva-player: $work/file is a file, not a bundle folder (a folder holding Data/mainData)" \
  "$usage" "$started" -- "$work/file"
expect audio-folder 2 "korva-player: --audio-wav $work/file/mix.wav: cannot make the folder $work/file:" \
  -- --bundle "$good" --audio-wav "$work/file/mix.wav"
# The journal is written after the play, but a path it cannot take is refused before it.
expect journal-folder 2 "korva-player: --journal $work/file/journal.txt: cannot make the folder $work/file:" \
  -- --bundle "$good" --journal "$work/file/journal.txt" --frames 2
expect journal-is-folder 2 "korva-player: --journal $work/empty: $work/empty is a folder" \
  -- --bundle "$good" --journal "$work/empty" --frames 2

printf 'screen_width 99999\nscreen_height 99999\nscale 1\n' > "$work/huge.profile"
expect huge-screen 2 "korva-player: --profile $work/huge.profile: $work/huge.profile: a screen of 99999 x 99999 points at scale 1 is 99999 x 99999 pixels; each side must be 1 to 16384" \
  -- --bundle "$good" --profile "$work/huge.profile" --frames 2

cp -r "$good" "$work/cut-main" && truncate -s 100 "$work/cut-main/Data/mainData" || exit 1
expect cut-main-data 1 "Failed to read file '$work/cut-main/Data/mainData': it is cut short" \
  "The global game managers could not be read from $work/cut-main/Data/mainData" \
  "   engine intialization failed" -- --bundle "$work/cut-main" --frames 2
# The level the flow loads at frame 100 (level 1, the file "level0").
cp -r "$good" "$work/cut-level" && truncate -s 100 "$work/cut-level/Data/level0" || exit 1
expect cut-level 0 "Failed to read file '$work/cut-level/Data/level0': it is cut short" \
  -- --bundle "$work/cut-level" --frames 105 --virtual-time
[ "$failures" -eq 0 ] || { echo "$failures cases failed"; exit 1; }
echo "first words: all cases as expected"

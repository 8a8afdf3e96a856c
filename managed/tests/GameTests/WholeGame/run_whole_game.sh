#!/bin/sh
# The whole game played headless on the shipped game bundle, on the virtual clock, 480 x 320
# landscape, with a fixed seed, from a save the game's own save manager seeded in a host process
# (tutorial done, level 1).
#   replay: plays the checked-in touch script, keeps the script's named checkpoint frames as PNG
#           with one contact sheet, plays it again and compares the scenes and the save files,
#           reads the saves back in a fresh host process and checks the scene order, what was
#           saved and the hit on the squad in its checkpoint's frame (check_whole_game.py).
#   record: writes the touch script again: a bundle that also carries the recording driver plays
#           the script so far, the driver names the next tap's place and frame, the tap is added
#           and everything plays again, until the driver reports the run's end.
# Arguments: replay|record, work folder, korva-player, korva-testhost, korva-mkdata, managed
# folder, python, source tree.
set -e
mode=$1 work=$2 player=$3 testhost=$4 mkdata=$5 managed=$6 python=$7 source=$8
here=$source/managed/tests/GameTests/WholeGame
script=$here/whole-game.touch
seed=7
rm -rf "$work"
mkdir -p "$work"

# A home with the seeded save: the game's documents folder is two folders above its data path,
# so the bundle lies in the home, as the test host lays out its own.
seed_home() {
  rm -rf "$1" && mkdir -p "$1"
  KORVA_TESTHOST_HOME=$1 KORVA_RUN_STEP=seed "$testhost" --no-bundle "$managed" \
      "$managed/GameTests.WholeGame.dll" -run=GameTests.WholeGame.SaveSteps > "$work/seed.log" 2>&1 ||
    { cat "$work/seed.log"; echo "the seed save was not written"; exit 1; }
  rm -rf "$1/App.app"
  ln -s "$work/Game.app" "$1/Game.app"
}

# The game bundle with its missions' grid, made by the content generator's game step (extra
# arguments go to the build list's description: the probe, the recording driver).
make_bundle() {
  "$python" "$source/tools/contentgen" game "$work/Game.app" --bin "$(dirname "$mkdata")" --managed "$managed" \
      --src "$work/src" --log "$work/mkdata.log" --grid "$work/mission-grid.settings" "$@" > "$work/describe.log" 2>&1 ||
    { cat "$work/describe.log"; exit 1; }
}

# One play: the home, the touch script, the frames, extra player arguments.
play() {
  home=$1 touches=$2 frames=$3
  shift 3
  KORVA_HOME=$home "$player" --headless --bundle "$home/Game.app" --virtual-time \
      --profile "$here/landscape.profile" --seed $seed --touch-script "$touches" --frames "$frames" "$@"
}

if [ "$mode" = record ]; then
  make_bundle --assembly GameRunProbe.dll --first "$here/probe.scene" --assembly GameRunRecorder.dll --first "$here/record-driver.scene"
  taps=$work/taps
  : > "$taps"
  while :; do
    seed_home "$work/home"
    { cat "$taps"; } > "$work/so-far.touch"
    KORVA_RECORD_TAPS=$(grep -c began "$taps" || true)
    export KORVA_RECORD_TAPS
    play "$work/home" "$work/so-far.touch" 6000 > "$work/record.log" 2>&1 ||
      { tail -40 "$work/record.log"; exit 1; }
    tap=$(sed -n 's/^recorder: tap step=[0-9]* frame=\([0-9]*\) at \([0-9-]*\) \([0-9-]*\) .*/\1 \2 \3/p' "$work/record.log")
    done_line=$(grep '^recorder: done' "$work/record.log" || true)
    if [ -n "$done_line" ]; then
      end=$(echo "$done_line" | sed 's/.*frame=\([0-9]*\).*/\1/')
      checkpoints=$(echo "$done_line" | sed 's/.*checkpoints=//')
      {
        echo "# The whole game from the seeded save (tutorial done, level 1) to the barracks after"
        echo "# the first mission's results, written by run_whole_game.sh record: each tap is"
        echo "# where the recording driver found its button on screen (korva-player --seed $seed"
        echo "# --virtual-time, 480 x 320 landscape)."
        echo "# frames $((end + 1))"
        echo "# checkpoints $checkpoints"
        echo "# frame finger phase x y [taps]"
        cat "$taps"
      } > "$script"
      echo "recorded $(grep -c began "$taps") taps, $((end + 1)) frames, checkpoints $checkpoints"
      exit 0
    fi
    ! grep '^recorder: off screen' "$work/record.log" || exit 1
    ! grep '^recorder: order missed' "$work/record.log" || exit 1
    [ -n "$tap" ] || { tail -40 "$work/record.log"; echo "the driver named no tap and no end"; exit 1; }
    set -- $tap
    grep '^recorder: tap' "$work/record.log"
    printf '%d 0 began %d %d\n%d 0 ended %d %d 1\n' $(($1 + 1)) "$2" "$3" $(($1 + 3)) "$2" "$3" >> "$taps"
  done
fi

frames=$(sed -n 's/^# frames \([0-9]*\)$/\1/p' "$script")
checkpoints=$(sed -n 's/^# checkpoints //p' "$script")
[ -n "$frames" ] && [ -n "$checkpoints" ] || { echo "$script names no frames or checkpoints"; exit 1; }
list=$(echo "$checkpoints" | tr ',' '\n' | sed 's/.* //' | tr '\n' ',' | sed 's/,$//')
make_bundle --assembly GameRunProbe.dll --first "$here/probe.scene"
seed_home "$KORVA_HOME"
play "$KORVA_HOME" "$script" "$frames" --capture "$work/frames" --capture-frames "$list" --journal "$work/journal.txt" \
    --log-file "$work/messages.txt" > "$work/player.log" 2>&1 ||
  { tail -40 "$work/player.log"; exit 1; }
# A second run from the same seeded save: the same scenes at the same frames, the same save files;
# its audio mix keeps 1 dB of headroom: no sample reaches -1 dBFS (0.891 of full scale).
seed_home "$work/again"
play "$work/again" "$script" "$frames" --audio-wav "$work/again.wav" > "$work/again.log" 2>&1 ||
  { tail -40 "$work/again.log"; exit 1; }
sox "$work/again.wav" -n stat 2>&1 | awk '/^Maximum amplitude/ { top = $3 } /^Minimum amplitude/ { low = -$3 }
  END { if (low > top) top = low; print "whole game mix: peak " top; exit !(top > 0 && top <= 0.891) }' ||
  { echo "the whole game's mix has no sound or comes within 1 dB of full scale"; exit 1; }
# Music through the menus and the running mission, silence while the game is paused.
"$python" "$here/check_whole_game_audio.py" "$work/again.wav" "$work/again.log"
grep '^Loaded level' "$work/player.log" > "$work/scenes1"
grep '^Loaded level' "$work/again.log" > "$work/scenes2"
diff "$work/scenes1" "$work/scenes2" || { echo "a second run loaded other scenes"; exit 1; }
for file in "$KORVA_HOME"/Documents/*; do
  cmp "$file" "$work/again/Documents/${file##*/}" || { echo "a second run saved another ${file##*/}"; exit 1; }
done
KORVA_TESTHOST_HOME=$KORVA_HOME KORVA_RUN_STEP=read "$testhost" --no-bundle "$managed" \
    "$managed/GameTests.WholeGame.dll" -run=GameTests.WholeGame.SaveSteps > "$work/read.log" 2>&1 ||
  { cat "$work/read.log"; exit 1; }
# The checkpoints' frames under their names, checked by ImageMagick and joined into one sheet.
set --
for item in $(echo "$checkpoints" | tr ' ' ':' | tr ',' ' '); do
  name=${item%%:*} frame=${item#*:}
  file=$(printf '%s/frames/frame-%05d.png' "$work" "$frame")
  [ -f "$file" ] || { ls "$work/frames"; echo "no frame $frame for the checkpoint $name"; exit 1; }
  size=$(identify -format '%wx%h' "$file")
  [ "$size" = 480x320 ] || { echo "the checkpoint $name is $size, not 480x320"; exit 1; }
  cp "$file" "$work/$name.png"
  set -- "$@" -label "$name" "$work/$name.png"
done
# The labels' font from the setup's font package (ImageMagick's default font is not installed).
montage -font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$@" -tile 4x -geometry +4+4 "$work/contact-sheet.png"
identify "$work/contact-sheet.png" > /dev/null
# The briefing's checkpoint shows the first level's map picture where the panel rests: its grass
# and sand at full brightness, greener than blue, where the dimmed mission behind it is dark.
colour=$(convert "$work/briefing.png" -crop 10x10+70+85 -resize '1x1!' \
  -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
echo "$colour" | awk '{ exit !($2 > $3 + 20 && ($1 + $2 + $3) / 3 > 60) }' ||
  { echo "the briefing checkpoint shows no map picture (colour $colour)"; exit 1; }
# The briefing and the pop-up dim the mission behind them: where only the mission camera draws
# (left of the panels, clear of the corner buttons) they show it at most half as bright as the
# mission's own checkpoint does.
brightness() {
  convert "$work/$1.png" -crop 10x10+15+145 -resize '1x1!' -format '%[fx:int(255*(r+g+b)/3)]' info:
}
lit=$(brightness mission)
for name in briefing popup; do
  [ -f "$work/$name.png" ] || { echo "the run has no $name checkpoint"; exit 1; }
  dimmed=$(brightness $name)
  [ $((2 * dimmed)) -le "$lit" ] || { echo "the $name checkpoint does not dim the mission ($dimmed against $lit)"; exit 1; }
done
hit=$(echo "$checkpoints" | tr ',' '\n' | sed -n 's/^hit //p')
[ -n "$hit" ] || { echo "the run has no hit checkpoint"; exit 1; }
"$python" "$here/check_whole_game.py" "$work/player.log" "$work/read.log" "$work/journal.txt" "$work" "$hit"
# No error or warning but the ones a player of the whole game is meant to see.
"$python" "$source/tests/player/check_clean_log.py" game "$work/messages.txt"

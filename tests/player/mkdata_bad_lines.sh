#!/bin/sh
# korva-mkdata refuses a bad line with the description's name, the line number and the reason,
# and leaves no Data folder behind. Arguments: korva-mkdata, a scratch folder.
mkdata=$1
work=$2
rm -rf "$work" && mkdir -p "$work" || exit 1
failures=0
check() {  # description line (after a level with "Holder"), expected message
  printf 'assembly MakeDataFixtures.dll\nlevel\nobject "Holder" 0 0 0\n%s\n' "$1" > "$work/bad.txt"
  message=$("$mkdata" "$work/bad.txt" "$work/out/Data" 2>&1 >/dev/null)
  status=$?
  if [ $status -ne 1 ] || [ "$message" != "korva-mkdata: $work/bad.txt: line 4: $2" ] || [ -e "$work/out/Data" ]; then
    echo "FAILED: $1"
    echo "  status $status, said: $message"
    failures=$((failures + 1))
  fi
}
check 'script "Holder" MakeDataFixtures.FieldReport count=12x' 'count: expected an integer, not 12x'
check 'script "Holder" MakeDataFixtures.FieldReport nothing=1' 'class FieldReport has no stored field nothing'
check 'script "Holder" MakeDataFixtures.Missing' 'no class MakeDataFixtures.Missing in the listed assemblies'
check 'script "Holder" MakeDataFixtures.FieldReport other=Ghost' 'other: no GameObject named Ghost'
check 'script "Holder" MakeDataFixtures.FieldReport skin=Holder' 'skin: no Material named Holder'
check 'script "Holder" MakeDataFixtures.FieldReport speed=Medium' 'speed: expected an integer or a constant of Speed, not Medium'
check 'script "Holder" MakeDataFixtures.FieldReport flag=yes' 'flag: expected true or false, not yes'
check 'script "Holder" MakeDataFixtures.FieldReport position=1,2' 'position: expected x,y,z, not 1,2'
check 'script "Holder" MakeDataFixtures.FieldReport numbers=1,2' 'numbers: expected [element;element;...] for numbers, not 1,2'
check 'script "Holder" MakeDataFixtures.FieldReport points=[1,2,3;4]' 'points: points[1]: expected x,y,z, not 4'
check 'script "Nobody" MakeDataFixtures.FieldReport' 'unknown object Nobody'
check 'assembly Missing.dll' 'cannot copy assembly Missing.dll: No such file or directory'
check 'script "Holder" MakeDataFixtures.FieldReport count.inner=1' 'count: not a stored nested object'
check 'camera "Holder" fov=180' 'expected fov=degrees (above 0, below 180), not fov=180'
check 'camera "Holder" near=0' 'expected near=distance (above 0), not near=0'
check 'camera "Holder" near=5 far=2' "the camera's near plane must be closer than its far plane"
check 'skinnedmeshrenderer "Holder" Nothing' 'unknown material Nothing'
check 'collider "Holder" cone' 'expected box, sphere, capsule or mesh, not cone'
check 'collider "Holder" box radius=2' 'bad box collider setting radius=2'
check 'rigidbody "Holder" mass=-1' 'bad rigidbody setting mass=-1'
check 'audiosource "Holder" "Nothing"' 'unknown audio clip Nothing'
check 'set "Holder" tag=Nope' 'unknown tag Nope'
check 'layer 3 Low' 'expected a user layer from 8 to 31, not 3'
check 'autorotate landscapeleft,sideways' 'unknown orientation sideways in autorotate'
check 'prefab "Child" 0 0 0 parent "Holder"' 'unknown prefab Holder'
check 'prefab "Child" 0 0 0 under "Holder"' 'expected parent'
check 'tone "Beep" 0 1' 'expected tone "Name" hertz seconds'
check 'component "Holder" Transform' 'no component class Transform'
check 'resource "a/b" Nothing' 'unknown asset Nothing'
check 'key "Nope" "" position 0 1,2,3' 'unknown animation clip Nope'
check 'animation "Holder" Nope' 'unknown animation clip Nope'
check 'animclip "Spin" wrap=sometimes' 'expected wrap=default|once|loop|pingpong|clampforever or like=Clip, not wrap=sometimes'
check 'animclip "Spin" like=Nope' 'unknown animation clip Nope'
check 'picture "Puff" blot' 'expected picture "name" blot r,g,b,a [size=n] [seed=n] [ragged=f]'
check 'picture "Puff" blot 1,1,1,1 size=100' 'expected picture "name" blot r,g,b,a [size=n] [seed=n] [ragged=f], not size=100'
check 'picture "Mark" ring 1,1,1,1 gaps=40' 'expected picture "name" ring r,g,b,a [size=n] [band=f] [gaps=n], not gaps=40'
check 'wobble "Holder"' 'cannot read "wobble "Holder""'
# An existing output folder keeps what it had when a later line fails.
mkdir -p "$work/kept/Data" && echo old > "$work/kept/Data/mainData"
printf 'level\nobject "A" 0 0 0\nobject "B" 0 x 0\n' > "$work/late.txt"
"$mkdata" "$work/late.txt" "$work/kept/Data" 2>/dev/null
if [ $? -ne 1 ] || [ "$(cat "$work/kept/Data/mainData")" != old ] || [ "$(ls -A "$work/kept")" != Data ]; then
  echo "FAILED: a failing description changed the output folder"
  failures=$((failures + 1))
fi
echo "korva-mkdata bad lines: $failures of 31 checks failing"
[ $failures -eq 0 ]

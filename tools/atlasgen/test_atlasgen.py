#!/usr/bin/python3
"""korva-atlasgen on pictures read from PNG files: every frame of the atlas holds its rectangle of
the source texel for texel (the right way up), each sprite's line carries its own states only, the
`line`s the states before the first sprite, and a rectangle outside its picture, a missing file
or pictures that fit one atlas only scaled down fail with a message.

  test_atlasgen.py KORVA_ATLASGEN WORK_DIR
"""
import os
import shutil
import subprocess
import sys

from PIL import Image

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def run(tool, work, description):
    path = os.path.join(work, "atlas.txt")
    with open(path, "w") as f:
        f.write(description)
    result = subprocess.run([tool, path, os.path.join(work, "atlas.png"), os.path.join(work, "fields.txt")],
                            capture_output=True, text=True)
    return result.returncode, result.stderr


def frames(line):
    """The (state name, frameUV) pairs of a fields line, in their order."""
    values = dict(word.split("=", 1) for word in line.split() if "=" in word)
    out, i = [], 0
    while "stateAnimations[%d].name" % i in values:
        uv = [float(v) for v in values["stateAnimations[%d].frames[0].frameUV" % i].split(",")]
        out.append((values["stateAnimations[%d].name" % i], uv))
        i += 1
    return out


def main():
    tool, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    # A 12 x 20 sheet of four 12 x 5 states, every texel distinct (and half of them see-through).
    sheet = Image.new("RGBA", (12, 20))
    sheet.putdata([(x * 20, y * 12, (x * y) % 256, 255 if (x + y) % 2 else 90) for y in range(20) for x in range(12)])
    sheet.save(os.path.join(work, "sheet.png"))
    states = ("Normal", "Over", "Active", "Disabled")
    description = ["padding 3", "field stateAnimations", "picture cell 4 4 255,0,0,255", "state Global frames=cell",
                   "line script \"A\" AtlasSprite width=8"]
    for i, state in enumerate(states):
        description.append("image sheet.%s sheet.png 0,%d,12,5" % (state, i * 5))
    description.append("image whole sheet.png")
    description.append("sprite Button")
    description += ["state %s frames=sheet.%s" % (s, s) for s in states]
    description += ["sprite Whole", "state Normal frames=whole"]
    code, err = run(tool, work, "\n".join(description) + "\n")
    check(code == 0, "the atlas was not made: " + err)
    if code == 0:
        atlas = Image.open(os.path.join(work, "atlas.png")).convert("RGBA")
        lines = open(os.path.join(work, "fields.txt")).read().splitlines()
        check(len(lines) == 3, "expected three lines, got %d" % len(lines))
        check(lines[0].startswith('script "A" AtlasSprite width=8 ') and [n for n, _ in frames(lines[0])] == ["Global"],
              "the line's states: " + lines[0][:120])
        check(lines[1].startswith("Button ") and [n for n, _ in frames(lines[1])] == list(states),
              "the sprite's states: " + lines[1][:120])
        check(lines[2].startswith("Whole ") and len(frames(lines[2])) == 1, "the second sprite: " + lines[2][:120])
        wanted = [(uv, sheet.crop((0, i * 5, 12, i * 5 + 5))) for i, (_, uv) in enumerate(frames(lines[1]))]
        wanted.append((frames(lines[2])[0][1], sheet))
        for uv, source in wanted:
            x, y, w, h = (round(uv[0] * atlas.width), round(uv[1] * atlas.height), round(uv[2] * atlas.width),
                          round(uv[3] * atlas.height))
            # frameUV's y runs up from the atlas's bottom row; the PNG's rows run down from its top.
            cell = atlas.crop((x, atlas.height - y - h, x + w, atlas.height - y))
            check(cell.size == source.size and list(cell.getdata()) == list(source.getdata()),
                  "the frame at %s does not hold its picture texel for texel" % uv)
    for description, message in (
            ("image bad sheet.png 0,16,12,5\n", "outside the 12x20 picture"),
            ("image bad nowhere.png\n", "cannot read"),
            ("image big big.png\nimage big2 big.png\n", "do not fit one atlas unscaled")):
        if "big.png" in description and not os.path.exists(os.path.join(work, "big.png")):
            Image.new("RGBA", (4096, 2200), (1, 2, 3, 255)).save(os.path.join(work, "big.png"))
        code, err = run(tool, work, description)
        check(code == 1 and message in err, "%r: exit %d, %r" % (description, code, err))
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

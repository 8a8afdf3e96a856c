#!/usr/bin/python3
"""The button sample as korva-player played it: the receiver's line came exactly once, half a
second (the button's fireDelay) after the tap of tap.touch (the finger lifts in frame 25, 1/30 s
a frame on the virtual clock), and the captured frames show the button's Normal frame before the
touch and after it, and its Pressed frame during the hold. The colours are atlas.txt's.

Usage: button_sample_check.py PLAYER.LOG FRAMES-FOLDER
"""
import re
import subprocess
import sys

import numpy

NORMAL, PRESSED = (40, 90, 220), (220, 40, 40)
TAP_FRAME, FIRE_DELAY, FRAME = 25, 0.5, 1.0 / 30


def load(path):
    ppm = subprocess.run(["pngtopnm", path], check=True, capture_output=True).stdout
    fields = ppm.split(maxsplit=4)
    w, h = int(fields[1]), int(fields[2])
    return numpy.frombuffer(fields[4][-w * h * 3:], dtype=numpy.uint8).reshape(h, w, 3)


def near(pixel, colour):
    # 5-6-5 frames: within one step of the 5-bit channels
    return all(abs(int(p) - c) <= 9 for p, c in zip(pixel, colour))


def main():
    log, frames = sys.argv[1], sys.argv[2]
    times = [float(t) for t in re.findall(r"The button fired at (\d+\.\d+)", open(log).read())]
    if len(times) != 1:
        sys.exit("expected the receiver's line once, found %d" % len(times))
    earliest = TAP_FRAME * FRAME + FIRE_DELAY
    # the player's virtual frames are of about 1/30 s each
    if not earliest - 1.5 * FRAME <= times[0] <= earliest + 2.5 * FRAME:
        sys.exit("fired at %.3f s, expected %.3f s (the tap plus the delay)" % (times[0], earliest))
    for frame, colour, what in ((5, NORMAL, "Normal"), (15, PRESSED, "Pressed"), (24, PRESSED, "Pressed"),
                                (45, NORMAL, "Normal")):
        image = load("%s/frame-%05d.png" % (frames, frame))
        h, w = image.shape[:2]
        # the button's middle and a point inside its right edge (it is 256 x 128 pixels)
        for x, y in ((w // 2, h // 2), (w // 2 + 120, h // 2 + 50)):
            if not near(image[y, x], colour):
                sys.exit("frame %d at (%d, %d) shows %s, not the %s frame" % (frame, x, y, tuple(image[y, x]), what))
        if near(image[h // 2, w // 2 + 140], colour):
            sys.exit("frame %d: the button is wider than its 256 pixels" % frame)
    print("fired once at %.3f s; Normal, Pressed, Pressed, Normal frames" % times[0])


if __name__ == "__main__":
    main()

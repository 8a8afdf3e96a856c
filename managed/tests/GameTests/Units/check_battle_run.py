"""Checks a headless run of the battle level: the level script started, every key event of the
enemy types was seen (a chase, a heavy's strike, its flame and a blast, a bombardment, a
grenadier's throw and its explosion), no exception was logged, and the captured frames show the
fight (red enemies and blue soldiers in view). Arguments: the player's log, the capture folder."""
import glob
import re
import sys

import numpy as np
from PIL import Image


def main(log, frames):
    text = open(log, encoding="utf-8", errors="replace").read()
    assert "Exception" not in text, "an exception in the run"
    assert "battle: 3 soldiers against 8 enemies" in text, "the level script did not start"
    events = {}
    for kind, what in re.findall(r"battle: t=[\d.]+ (chase|strike|flame|blast|bombardment|throw|explosion) (.*)", text):
        events.setdefault(kind, []).append(what)
    for kind in ("chase", "strike", "flame", "blast", "bombardment", "throw", "explosion"):
        assert kind in events, "no %s in the run" % kind
    chasers = set(what.split(" on ")[0] for what in events["chase"])
    assert "Gunner" in chasers, "the chasing gunner never chased: %r" % sorted(chasers)
    assert any(w.startswith("Striker") for w in events["strike"]), events["strike"]
    assert any(w.startswith("Flamer") for w in events["flame"]), events["flame"]
    assert any(w.startswith("Grenadier") for w in events["throw"]), events["throw"]
    assert "Bombardier" in events["bombardment"][0], events["bombardment"]
    shots = sorted(glob.glob(frames + "/frame-*.png"))
    assert len(shots) == 3, "captured %d frames" % len(shots)
    for shot in shots:
        image = np.asarray(Image.open(shot).convert("RGB")).astype(int)
        r, g, b = image[:, :, 0], image[:, :, 1], image[:, :, 2]
        assert ((r > 100) & (r > 2 * g) & (r > 2 * b)).sum() > 0, "%s shows no enemy" % shot
        assert ((b > 100) & (b > 2 * r)).sum() > 0, "%s shows no soldier" % shot
    print("battle: " + ", ".join("%s %d" % (k, len(v)) for k, v in sorted(events.items())))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

"""Checks the log of a headless run of the skirmish level: every unit set out, the walkers moved,
shots were fired (an enemy lost health), one enemy died and the death dispatch retagged it and
moved it to the corpse layer, and no exception was logged."""
import re
import sys


def main(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    assert "Exception" not in text, "an exception in the run"
    assert "skirmish: 2 soldiers and 2 enemies set out" in text, "the level script did not start"
    places = {}
    for t, name, x, z, health in re.findall(r"skirmish: t=(\d+) (.+?) at ([-\d.]+),([-\d.]+) health ([-\d.]+)", text):
        places.setdefault(name, []).append((int(t), float(x), float(z), float(health)))
    for name in ("Soldier A", "Soldier B", "Enemy 1", "Enemy 2"):
        track = places.get(name)
        assert track and len(track) > 2, "no positions of %s" % name
        first, last = track[0], track[-1]
        assert abs(first[1] - last[1]) + abs(first[2] - last[2]) > 3, "%s did not walk: %r" % (name, track)
    deaths = re.findall(r"skirmish: (.+?) died at t=([\d.]+), dispatched as (\S+) on layer (\d+)", text)
    assert deaths, "nobody died"
    name, t, tag, layer = deaths[0]
    assert name.startswith("Enemy"), "the first death was %s" % name
    assert tag == "DeadEnemy" and layer == "24", "the dispatch left %s as %s on layer %s" % (name, tag, layer)
    assert min(h for _, _, _, h in places["Enemy 2"]) < 300, "nobody hit the second enemy"
    print("skirmish: %s died at %s s, dispatched as %s on layer %s" % (name, t, tag, layer))


if __name__ == "__main__":
    main(sys.argv[1])

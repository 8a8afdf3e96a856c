"""Checks the log of a headless run of the survival level's scene-pieces copy with its recorded
taps: the first walk breaks the release crate open and the medic inside joins the squad; the
walk across the mud starts the wading loop while the soldiers go at their slow pace, and the
loop stops once they stand; out of the mud they walk at their normal pace again; the walk into
the drop area wakes it, and it lands two heavies a wave, 5 s apart, until five have landed."""
import re
import sys


def main(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    assert "scene probe: pieces crate=True mud=True drop=True" in text, "a scene piece is missing"
    events = []
    for line in text.splitlines():
        m = re.search(r"scene probe: (.*) t=([\d.]+)(.*)", line)
        if m:
            events.append((float(m.group(2)), m.group(1).strip(), m.group(3).strip()))
    def first(kind):
        found = [e for e in events if e[1] == kind]
        assert found, "no '%s' in the run" % kind
        return found[0][0]

    broken = first("crate broken")
    assert 2 < broken < 8, "the crate broke at %.3f s, not on the first walk" % broken
    grown = [e for e in events if e[1] == "squad" and "size=2" in e[2]]
    assert grown and grown[0][0] == broken and "Medic(Clone)" in grown[0][2], "the crate's medic did not join: %r" % grown

    soldiers = [(t, rest) for t, kind, rest in events if kind == "soldier"]
    def pace(t0, t1):
        return [(t, int(re.search(r"speed=(\d+)", r).group(1)), "moving=True" in r) for t, r in soldiers if t0 <= t <= t1]

    on = [t for t, kind, _ in events if kind == "wading on"]
    off = [t for t, kind, _ in events if kind == "wading off"]
    assert on and off and broken < on[0] < off[0], "the wading loop did not start after the crate: on %r off %r" % (on, off)
    assert on[0] - 8 <= 1.0, "the loop started %.3f s after the walk into the mud" % (on[0] - 8)
    inside = pace(on[0], off[0])
    assert inside and all(s == 300 and m for _, s, m in inside), "not walking at the slow pace in the mud: %r" % inside
    still = pace(off[0] + 0.5, 16)
    assert still and not any(m for _, _, m in still), "the loop stopped while they walked on: %r" % still

    woke = first("drop active=True")
    assert 16 < woke < 20, "the drop area woke at %.3f s" % woke
    assert any(s == 600 for t, s, _ in pace(woke - 1, woke + 1)), "the normal pace did not come back out of the mud"
    landed = [(t, int(re.search(r"left=(-?\d+)", rest).group(1))) for t, kind, rest in events if kind == "landed"]
    assert [left for _, left in landed] == [3, 1, -1], "landings %r, not two a wave until five" % landed
    assert abs(landed[0][0] - woke - 0.5) < 0.1, "the first landing %.3f s after the wake, not 0.5 s" % (landed[0][0] - woke)
    for (a, _), (b, _) in zip(landed, landed[1:]):
        assert abs(b - a - 5.0) < 0.1, "landings %.3f s apart, not 5 s" % (b - a)
    print("scene run: crate at %.3f, wading %.3f-%.3f, drop woke at %.3f, %d landings" % (broken, on[0], off[0], woke, len(landed)))


if __name__ == "__main__":
    main(sys.argv[1])

"""Checks the log of a headless run of the survival level's test copy: the squad spawned at the
start, round 1 announced 7 s later, the first wave 4.5 s after that, and a spawn check every 5 s
after it while the round's budget lasted, with no check once it was spent."""
import re
import sys

FRAME = 1.0 / 30.0
TOLERANCE = 1.5 * FRAME


def main(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    start = re.search(r"survival probe: start t=([\d.]+) squad=(\d+)", text)
    assert start, "the probe never saw the flow controller"
    t0 = float(start.group(1))
    assert int(start.group(2)) == 1, "the squad was not spawned at the start"
    round1 = re.search(r"survival probe: round 1 t=([\d.]+)", text)
    assert round1, "round 1 never started"
    r1 = float(round1.group(1))
    assert abs(r1 - t0 - 7.0) <= TOLERANCE, "round 1 at %.3f s, not 7 s after the start" % (r1 - t0)
    checks = [float(t) for t in re.findall(r"survival probe: spawn check t=([\d.]+)", text)]
    waves = [(float(t), int(n)) for t, n in re.findall(r"survival probe: wave t=([\d.]+) units=(\d+)", text)]
    assert waves, "no wave entered"
    first = waves[0][0]
    assert abs(first - r1 - 4.5) <= TOLERANCE, "first wave %.3f s after round 1, not 4.5 s" % (first - r1)
    assert checks and abs(checks[0] - first) <= FRAME, "the round's flow did not start with the first wave"
    for a, b in zip(checks, checks[1:]):
        assert abs(b - a - 5.0) <= TOLERANCE, "spawn checks %.3f s apart, not 5 s" % (b - a)
    assert len(checks) >= 2, "no spawn check after the first wave"
    assert sum(n for _, n in waves) == 4, "round 1's budget of 4 was not spent: %r" % waves
    assert checks[-1] <= waves[-1][0] + FRAME, "a spawn check came after the budget was spent"
    reports = re.findall(r"survival probe: t=([\d.]+) round=(\d+) budget=([\d,]+) living=(\d+) squad=(\d+)", text)
    assert len(reports) >= 75, "the run ended early: %d reports" % len(reports)
    assert reports[-1][1:] == ("1", "0,0,0,0,0", "4", "1"), "the run ended as %r" % (reports[-1],)
    print("survival run: start %.3f, round 1 +%.3f, first wave +%.3f, %d spawn checks, %d waves"
          % (t0, r1 - t0, first - r1, len(checks), len(waves)))


if __name__ == "__main__":
    main(sys.argv[1])

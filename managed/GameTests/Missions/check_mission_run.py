"""Checks the log of the headless campaign run: the first mission's squad deployed 7 s in, the
first check 1 s later found the objectives done, the victory freeze 4 s after it and the finish
3 s after that loaded the results scene, with the bonus paid and the mission's end reported."""
import re
import sys

FRAME = 1.0 / 30.0


def main(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    probe = re.search(r"results probe: t=([\d.]+) scene=(\w+) bonus=(\w+) events=(\S*)", text)
    assert probe, "the results scene never started"
    t = float(probe.group(1))
    assert probe.group(2) == "Results", probe.group(2)
    assert 15.0 - FRAME <= t <= 15.0 + 10 * FRAME, "the results at %.3f s, not 15 s (7 + 1 + 4 + 3) in" % t
    assert probe.group(3) == "True", "no completion bonus"
    events = probe.group(4).split(",")
    report = ["level_won"] + ["Level1_report"] * 3 + ["Level1_amounts"]
    assert events == report, "the mission's end report: %r" % events
    print("mission run: results at %.3f s, events %s" % (t, ",".join(events)))


if __name__ == "__main__":
    main(sys.argv[1])

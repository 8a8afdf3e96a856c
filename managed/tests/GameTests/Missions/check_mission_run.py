"""Checks the log of the headless campaign run: the first mission's squad deployed 7 s in, the
first check 1 s later found the objectives done, the victory freeze 4 s after it and the finish
3 s after that loaded the results scene, with the bonus paid and the mission's end reported, and
the results screen settled the win and saved."""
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
    # The results screen settled the win: entered directly (no mission chosen, so no mission's
    # first-time reward), the campaign moved on to level 2, the menu is the history, both saved.
    settled = re.search(r"results settled: level=(\d+) step=(\d+) highest=(\d+) best=(\d+) history=(\S*) saved=(\w+)", text)
    assert settled, "the results screen never settled"
    assert settled.group(1, 2, 3) == ("2", "2", "2"), "the campaign position: %r" % (settled.group(1, 2, 3),)
    assert settled.group(4) == "0", "a best mission without a chosen mission"
    assert settled.group(5) == "Menu", "the history: %r" % settled.group(5)
    assert settled.group(6) == "True", "the save files"
    print("mission run: results at %.3f s, events %s, settled at level 2" % (t, ",".join(events)))
    if len(sys.argv) > 2:
        back = open(sys.argv[2], encoding="utf-8", errors="replace").read()
        read = re.search(r"read back: progress=(\w+) roster=(\w+) level=(\d+) step=(\d+) highest=(\d+) best=(\d+) "
                         r"reserve=(\d+) squad=(-?\d+)", back)
        assert read, "the fresh process read nothing back"
        assert read.group(1, 2) == ("True", "True"), "both files load: %r" % (read.group(1, 2),)
        assert read.group(3, 4, 5, 6) == ("2", "2", "2", "0"), "the saved campaign: %r" % (read.group(3, 4, 5, 6),)
        print("read back: level 2, reserve %s, squad %s" % (read.group(7), read.group(8)))


if __name__ == "__main__":
    main(sys.argv[1])

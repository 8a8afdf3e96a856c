"""Checks the log of a headless campaign loop run. "won": the first mission won, the results
screen moved the campaign to level 2 and continued to the barracks, which took the two veterans
back from the reserve without a recruit and without paying anything again, and started the second
mission through the loading scene. "lost": the squad destroyed after it deployed, the results
screen kept level 1 and sent both soldiers to the fallen, and the barracks recruited two new
soldiers with the next ids, 3 and 4."""
import re
import sys


def find(pattern, text, what):
    m = re.search(pattern, text)
    assert m, what
    return m


def main(outcome, path):
    text = open(path, encoding="utf-8", errors="replace").read()
    settled = find(r"results settled: level=(\d+) step=(\d+) highest=(\d+) best=(\d+) history=(\S*) saved=(\w+)", text,
                   "the results screen never settled")
    results = find(r"campaign driver: results fallen=(\d+) reserve=(\d+) level=(\d+)", text, "the results never continued")
    barracks = find(r"campaign driver: barracks level=(\d+) squad=(\S*) money=(-?\d+)", text, "the barracks never started")
    assert settled.group(6) == "True", "the save files"
    if outcome == "won":
        assert settled.group(1, 2, 3) == ("2", "2", "2"), "the campaign position: %r" % (settled.group(1, 2, 3),)
        assert results.group(1, 2) == ("0", "2"), "fallen and reserve after the win: %r" % (results.group(1, 2),)
        assert barracks.group(1) == "2", "the barracks' level"
        assert barracks.group(2) == "1,2", "the veterans come back, no recruit: %s" % barracks.group(2)
        money = find(r"campaign driver: results money=(-?\d+)", text, "no money at the results")
        assert money.group(1) == barracks.group(3), "paid again on the way: %s then %s" % (money.group(1), barracks.group(3))
        arrived = find(r"campaign driver: next mission (\w+) at level (\d+) variant (\d+)", text, "the next mission never loaded")
        assert arrived.group(1, 2) == ("Mission02", "2"), "the next mission: %r" % (arrived.group(1, 2),)
        print("campaign loop: results -> barracks (squad %s) -> loading -> %s" % (barracks.group(2), arrived.group(1)))
    else:
        killed = find(r"campaign driver: destroyed (\d+) soldiers", text, "the squad was never destroyed")
        assert killed.group(1) == "2", "the squad: %s soldiers" % killed.group(1)
        assert settled.group(1, 2, 3) == ("1", "1", "1"), "a lost mission moves nothing: %r" % (settled.group(1, 2, 3),)
        assert results.group(1, 2) == ("2", "0"), "fallen and reserve after the loss: %r" % (results.group(1, 2),)
        assert barracks.group(1) == "1", "the barracks' level"
        assert barracks.group(2) == "3,4", "two recruits with the next ids: %s" % barracks.group(2)
        print("defeat run: 2 fallen, level 1 kept, recruits %s" % barracks.group(2))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

"""Checks the log of a headless run of the survival level's test copy with the squad's touch
script: the tap on open ground sends the squad's leader to the tapped point, the tap on the
entering enemy gives the squad that target and shows its ring, and the later tap on the ground
moves the squad again (the soldier drops the target once its burst at it is fired)."""
import re
import sys


def main(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    soldiers = [(float(t), (float(x), float(y), float(z)), target) for t, x, y, z, target in
                re.findall(r"survival probe: soldier t=([\d.]+) destination=([-\d.]+),([-\d.]+),([-\d.]+) target=(\S+)", text)]
    enemies = [(float(t), name, (float(x), float(z)), marked == "True") for t, name, x, z, marked in
               re.findall(r"survival probe: enemy t=([\d.]+) (\S+) at=([-\d.]+),[-\d.]+,([-\d.]+) marked=(\w+)", text)]
    assert soldiers, "no soldier reported"
    at = {round(t): (d, target) for t, d, target in soldiers}
    moved = at[3][0]
    assert abs(moved[0] - 20) < 0.5 and abs(moved[2] - 10) < 0.5, "the ground tap sent the leader to %r" % (moved,)
    assert at[18][1] == "none", "a target before the enemy was tapped"
    target = at[19][1]
    assert target != "none", "the enemy tap gave no target"
    ring = [e for e in enemies if round(e[0]) == 19 and e[1] == target and e[3]]
    assert ring and abs(ring[0][2][0] - 5) < 0.1 and abs(ring[0][2][1] - 25) < 0.1, "the tapped enemy shows no ring: %r" % enemies
    later, _ = at[22]
    assert abs(later[0] - moved[0]) + abs(later[2] - moved[2]) > 1, "the second ground tap did not move the squad"
    print("squad run: moved to %r, attacked %s, moved again to %r" % (moved, target, later))


if __name__ == "__main__":
    main(sys.argv[1])

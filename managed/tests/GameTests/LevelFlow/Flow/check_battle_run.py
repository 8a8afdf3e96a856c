"""Checks the log of the recorded battle on the survival level's battle copy (the survival and
battle probes' lines): the squad spawns and waves enter; the tap on an enemy gives the soldier
its target and the soldier's bullets kill it, the money rising with the kill; taps on the wave's
creatures set the soldier on them too, and with every enemy and creature of the first round
dead the second round begins; the roaming creature blows itself up beside the squad and its
blast hurts it; the rounds go on to round 4, whose end brings the area transition (the flow's
area 1 and the cut-scene camera's flight back), and the first area's newcomer joins the squad;
the squad, moved by a tap, comes under the machine gun's and the mortar's fire; then the squad
is lost, the defeat banner shows, the results panel shows its score, round and time, and the
Retry tap starts the level again with a new squad. Each of these comes in this order."""
import re
import sys


def main(path):
    text = open(path, encoding="utf-8", errors="replace").read()
    assert "battle probe: pieces roamer=True gun=True mortar=True" in text, "a battle piece is missing"

    def times(pattern):
        return [float(t) for t in re.findall(pattern, text)]

    def first(pattern, what, after=-1.0):
        found = [t for t in times(pattern) if t > after]
        assert found, "never: " + what
        return found[0]

    spawned = first(r"survival probe: start t=([\d.]+) squad=1", "the squad spawned")
    wave = first(r"survival probe: wave t=([\d.]+)", "a wave entered")
    targets = [(float(t), name) for t, name in re.findall(r"survival probe: soldier t=([\d.]+) destination=\S+ target=(\S+)", text)]
    ordered = [t for t, name in targets if name != "none"]
    assert ordered, "no tap gave the soldier a target"
    attack = ordered[0]  # reported once a second: given within the second before
    hurt = first(r"battle probe: enemy hurt t=([\d.]+)", "a bullet hurt the enemy")
    down = first(r"battle probe: enemy down t=([\d.]+)", "the enemy was killed")
    money = [(float(t), int(m)) for t, m in re.findall(r"battle probe: money t=([\d.]+) earned=(-?\d+)", text)]
    assert money and money[0][0] == down and money[0][1] > 0, "the money did not rise with the kill: %r" % money
    assert any(name == "Creature(Clone)" for t, name in targets), "no tap set the soldier on a creature"
    rounds = dict((int(r), float(t)) for r, t in re.findall(r"survival probe: round (\d+) t=([\d.]+)", text) if int(r) > 0)
    assert 2 in rounds and 4 in rounds, "the taps did not clear the rounds up to the fourth: %r" % rounds

    blast = re.search(r"battle probe: roamer gone t=([\d.]+) blast=(\w+)", text)
    assert blast and blast.group(2) == "True", "the roaming creature did not blow itself up"
    blown = float(blast.group(1))
    near = [(float(t), float(d)) for t, d in re.findall(r"battle probe: soldier hurt t=([\d.]+) \S+ health=\S+ at=\S+ roamer=([\d.]+)", text)
            if 0 <= blown - float(t) <= 0.1]
    assert near and near[0][1] <= 8.0, "the creature's blast did not hurt the squad beside it: %r" % near

    areas = [(float(t), int(r)) for t, a, r in re.findall(r"battle probe: area t=([\d.]+) area=(\d+) round=(\d+)", text) if a == "1"]
    assert areas and areas[0][1] == 4, "the end of round 4 did not bring the first area: %r" % areas
    transition = areas[0][0]
    back = first(r"battle probe: cut-scene camera t=([\d.]+) on=False", "the cut-scene camera's flight ended", transition)
    joined = [float(t) for t, members in re.findall(r"battle probe: squad t=([\d.]+) size=2 members=(\S+)", text)
              if "Newcomer(Clone)" in members.split(",") and float(t) > transition]
    assert joined, "the first area's newcomer never joined the squad"
    assert 5 in rounds and joined[0] <= rounds[5], "round 5 began before the newcomer joined: %r" % rounds

    moved = [float(t) for t, x, z in re.findall(r"survival probe: soldier t=([\d.]+) destination=([-\d.]+),[-\d.]+,([-\d.]+)", text)
             if float(t) > joined[0] and -30 < float(x) < 40 and float(z) > 10]
    assert moved, "no tap sent the squad into the turrets' range"
    gun = first(r"battle probe: machine gun fires t=([\d.]+)", "the machine gun fired")
    mortar = first(r"battle probe: mortar fires t=([\d.]+)", "the mortar fired")
    bursts = times(r"battle probe: machine gun fires t=([\d.]+)")
    wounds = times(r"battle probe: soldier hurt t=([\d.]+)")
    assert any(0 < w - b < 0.6 for b in bursts for w in wounds), "no burst of the machine gun hit the squad"

    lost = first(r"battle probe: squad t=([\d.]+) size=0", "the squad was lost")
    over = first(r"battle probe: level over t=([\d.]+)", "the level ended")
    banner = first(r"battle probe: defeat banner t=([\d.]+)", "the defeat banner")
    results = re.search(r"battle probe: results t=([\d.]+) score=(\S+) round=(\S+) time=(.+)", text)
    assert results, "the results panel never showed"
    shown = float(results.group(1))
    reached = max(rounds)
    assert results.group(3) == str(reached) and re.match(r"Time \d+:\d\d$", results.group(4).strip()), "results %r" % (results.groups(),)
    restarted = first(r"battle probe: level started t=([\d.]+) round=0", "the level started again", shown)
    again = [t for t in times(r"battle probe: squad t=([\d.]+) size=1") if t >= restarted]
    assert again, "no squad after the retry"

    chain = [("spawn", spawned), ("wave", wave), ("attack order", attack), ("enemy hurt", hurt), ("enemy down", down),
             ("round 2", rounds[2]), ("roamer blast", blown), ("round 4", rounds[4]), ("area transition", transition),
             ("camera back", back), ("newcomer joined", joined[0]), ("turrets' ground", moved[0] - 1.0), ("machine gun", gun),
             ("mortar", mortar), ("squad lost", lost), ("level over", over), ("defeat banner", banner), ("results", shown),
             ("retry", restarted)]
    for (a, ta), (b, tb) in zip(chain, chain[1:]):
        assert ta <= tb, "%s at %.3f came after %s at %.3f" % (a, ta, b, tb)
    print("battle run: " + ", ".join("%s %.1f" % (name, t) for name, t in chain))


if __name__ == "__main__":
    main(sys.argv[1])

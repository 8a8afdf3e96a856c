"""Checks a replay of the whole game: the player's log loads the scenes in the order boot, title,
level list, barracks, loading, the first mission, results, barracks, each at a later frame than
the one before; in the first mission the squad deployed, walked on the taps' orders, shot down
every enemy of the mission, the objectives were met, the extraction opened, an order sent the
squad into it, the victory (with its banner) and the mission's finish came in that order before
the results loaded, and the results' rows showed the money the kills earned (the run probe's
lines); and the fresh host process that read the saves back
found the campaign at level 2 with the first level's best mission at least 1, the squad back in
the reserve and no soldier fallen, and more money than the seeded save started with. The
plug-in stand-in's journal holds one analytics session start and, in one frame, the mission's end
report: the won event, three report events and the amounts. The fight hits the squad: the "hit"
checkpoint's frame shows the red flash along the screen's border (redder there than the
"deployed" frame before any hit) and a soldier's health bar shortened by the hits, its fill green
and the rest of its length not (where the probe saw the bar in that frame)."""
import re
import sys

from PIL import Image

ORDER = ["Boot", "Title", "LevelList", "Barracks", "Loading", "Mission01", "Results", "Barracks"]


def fail(message):
    print("whole game: " + message)
    sys.exit(1)


def check_journal(path):
    calls = [line.rstrip("\n").split("\t") for line in open(path, encoding="utf-8")]
    starts = [c for c in calls if c[1] == "_flurryStartSession"]
    if len(starts) != 1:
        fail("%d analytics session starts in the journal, not 1" % len(starts))
    won = [i for i, c in enumerate(calls) if c[1] == "_flurryLogEventWithParameters" and c[2] == "level_won"]
    if len(won) != 1:
        fail("%d won events in the journal, not 1" % len(won))
    report = [c[2] for c in calls[won[0]:won[0] + 5]]
    expected = ["level_won"] + ["Level1_report"] * 3 + ["Level1_amounts"]
    if report != expected or len({c[0] for c in calls[won[0]:won[0] + 5]}) != 1:
        fail("the mission's end report: %r" % [c[:3] for c in calls[won[0]:won[0] + 5]])
    total = re.search(r"amount_total\|\|(-?\d+)", calls[won[0] + 4][3])
    if not total:
        fail("the mission's amounts report names no total: %r" % calls[won[0] + 4])
    return int(total.group(1))


def check_mission(text, results_frame):
    """The run probe's lines of the first mission, in the order they must come."""
    events = [(m.group(1), int(m.group(2))) for m in re.finditer(r"^run: (.*) frame=(\d+)$", text, re.M)]

    def first(prefix, after=-1):
        for what, frame in events:
            if what.startswith(prefix) and frame > after:
                return what, frame
        fail("the first mission: no \"%s\" after frame %d; the probe logged: %s"
             % (prefix, after, "; ".join("%s at %d" % e for e in events)))

    deployed = first("deployed")[1]
    order = first("order to", deployed - 1)[1]
    walking = first("walking from", order - 1)[1]
    # The fight: the mission holds enemies, and every one of them falls to the squad after the
    # deployment and before the objectives are done.
    posted = re.search(r"^run: mission enemies=(\d+) ", text, re.M)
    if not posted or int(posted.group(1)) < 1:
        fail("the first mission holds no enemies")
    downs = [frame for what, frame in events if what.startswith("enemy down")]
    if len(downs) != int(posted.group(1)):
        fail("%d of the mission's %s enemies fell" % (len(downs), posted.group(1)))
    done = first("objectives done", deployed)[1]
    if min(downs) <= deployed or max(downs) > done:
        fail("the enemies fell at frames %r, not between the deployment (%d) and the objectives done (%d)"
             % (downs, deployed, done))
    opened = first("extraction open", done - 1)[1]
    # The walk into the zone: ordered after the zone opened, the squad in it as the mission judges
    # it (a member in the open zone's trigger, or the squad's mean position inside it).
    to_zone = first("order to", opened - 1)[1]
    arrived = first("squad in the extraction", to_zone)[1]
    victory = first("victory with", arrived - 1)[1]
    banner = first("victory banner", victory - 1)
    if banner[0] != "victory banner VictoryBanner":
        fail("the victory banner: %s" % banner[0])
    finished = first("finished", victory)[1]
    if results_frame < finished:
        fail("the results loaded at frame %d, before the mission finished at %d" % (results_frame, finished))
    # The results show the money the kills earned: the earned row is the mission's takings, no
    # less than the kills' rewards, and the total adds the win bonus.
    shown = re.search(r"^run: results shown earned=(\d+) bonus=(\d+) total=(\d+) kills=(\d+) money=(\d+) frame=", text, re.M)
    if not shown:
        fail("the probe saw no results rows")
    earned, bonus, total, kills, money = map(int, shown.groups())
    kill_money = int(re.findall(r"^run: enemy down kills=\d+ money=(\d+) ", text, re.M)[-1])
    if kills != len(downs) or earned != money or earned < kill_money or kill_money <= 0 or total != earned + bonus:
        fail("the results rows: earned %d, bonus %d, total %d for %d kills worth %d (the mission took %d)"
             % (earned, bonus, total, kills, kill_money, money))
    return "deployed %d, walking %d, %d enemies down by %d, extraction open %d, reached %d, victory %d, finished %d, earned %d" % (
        deployed, walking, len(downs), max(downs), opened, arrived, victory, finished, earned), earned


def redness(image, box):
    """The mean of red less the mean of green and blue over a box of the frame, 0-255."""
    pixels = list(image.crop(box).getdata())
    return sum(r - (g + b) / 2 for r, g, b in pixels) / len(pixels)


def greenness(image, box):
    pixels = list(image.crop(box).getdata())
    return sum(g - (r + b) / 2 for r, g, b in pixels) / len(pixels)


def check_hit(text, work, hit_frame):
    """The hit on the squad as the "hit" checkpoint's frame shows it (see the module's text)."""
    hits = [int(m.group(1)) for m in re.finditer(r"^run: squad hit .* frame=(\d+)$", text, re.M)]
    if not hits or min(hits) > hit_frame:
        fail("no hit on the squad before the hit checkpoint (frame %d; hits at %r)" % (hit_frame, hits))
    bars = re.findall(r"^run: squad bar \S+ fill=([\d.-]+),([\d.-]+),([\d.]+),([\d.]+) full=([\d.]+) alpha=([\d.]+) "
                      r"flash=([\d.]+) frame=%d$" % hit_frame, text, re.M)
    if not bars:
        fail("the probe saw no shortened health bar in the hit checkpoint's frame %d" % hit_frame)
    x, y, width, height, full, alpha, flash = map(float, min(bars, key=lambda b: float(b[2]) / float(b[4])))
    hit = Image.open("%s/hit.png" % work).convert("RGB")
    calm = Image.open("%s/deployed.png" % work).convert("RGB")
    # The flash: the left strip between the corner buttons, redder than at the deployment.
    side = (6, 70, 40, 250)
    if redness(hit, side) < redness(calm, side) + 12:
        fail("the hit checkpoint shows no damage flash (redness %.1f against %.1f at the deployment; flash alpha "
             "%.2f)" % (redness(hit, side), redness(calm, side), flash))
    # The bar: the fill's inner part against the emptied part, on its row in the picture (from the
    # top) or the next one (the picture shows the bar where it stood a frame or two before).
    if width > 0.9 * full or full - width < 2 or width < 4:
        fail("the hit checkpoint's bar is not shortened enough to see: fill %.1f of %.1f px" % (width, full))
    row = hit.height - int(y + height / 2) - 1

    def contrast(r):
        filled = (int(x) + 1, r, int(x + width) - 1, r + 1)
        emptied = (int(x + width) + 1, r, int(x + full) - 1, r + 1)
        return greenness(hit, filled) - greenness(hit, emptied)
    best = max(contrast(r) for r in (row - 1, row, row + 1))
    if best < 15:
        fail("the hit checkpoint's bar does not show its shortened fill: the fill %.1f greener than the emptied "
             "part (fill %.1f of %.1f px at %.0f,%d, alpha %.2f)" % (best, width, full, x, row, alpha))
    return "hit at %d, bar %.0f%% at frame %d" % (min(hits), 100 * width / full, hit_frame)


def main(player_log, read_log, journal, work, hit_frame):
    spent = check_journal(journal)
    text = open(player_log, encoding="utf-8", errors="replace").read()
    loads = re.findall(r'^Loaded level (\d+) "(\w+)"( additively)? at frame (\d+)$', text, re.M)
    scenes = [name for _, name, additive, _ in loads if not additive]
    if not loads:
        fail("the player logged no level load")
    for expected, (index, name, _, frame) in zip(ORDER, loads):
        if name != expected:
            fail("scene %d is %s (build index %s) at frame %s, not %s; the scenes: %s"
                 % (ORDER.index(expected) + 1, name, index, frame, expected, " -> ".join(scenes)))
    if scenes[:len(ORDER)] != ORDER:
        last = loads[len(scenes) - 1]
        fail("the run left the path after %s (build index %s, frame %s): %s"
             % (last[1], last[0], last[3], " -> ".join(scenes)))
    frames = [int(frame) for _, _, _, frame in loads[:len(ORDER)]]
    if frames != sorted(frames) or len(set(frames)) != len(frames):
        fail("the loads' frames do not rise: %r" % frames)
    mission, earned = check_mission(text, frames[ORDER.index("Results")])
    mission += "; " + check_hit(text, work, int(hit_frame))
    settled = re.search(r"results settled: level=(\d+)", text)
    read = open(read_log, encoding="utf-8", errors="replace").read()
    back = re.search(r"read back: progress=(\w+) roster=(\w+) level=(\d+) highest=(\d+) best0=(\d+) money=(-?\d+) "
                     r"start=(-?\d+) reserve=(\d+) squad=(\S*) fallen=(\d+) bonus=(-?\d+) first=(-?\d+)", read)
    if not back:
        fail("the read-back process logged nothing")
    progress, roster, level, highest, best, money, start, reserve, squad, fallen, bonus, first = back.groups()
    if (progress, roster) != ("True", "True"):
        fail("the save files were not read back: progress %s, roster %s" % (progress, roster))
    if level != "2" or int(best) < 1:
        fail("the saved campaign: level %s, best mission of level 1 %s (settled: %s)"
             % (level, best, settled.group(1) if settled else "never"))
    if int(fallen) != 0 or int(reserve) < 1:
        fail("the squad after the win: %s in the reserve, %s fallen" % (reserve, fallen))
    # Paid once each: what the mission took (the results' earned row) less what it spent (the
    # analytics' amount total), the completion bonus and the first-time reward.
    expected = int(start) + earned - spent + int(bonus) + int(first)
    if int(money) != expected:
        fail("the money after the win: %s, not %s + %d earned - %d spent + %s bonus + %s first-time reward"
             % (money, start, earned, spent, bonus, first))
    print("whole game: %s at frames %s; first mission: %s; saved level %s, best %s, money %s -> %s, reserve %s"
          % (" -> ".join(ORDER), ",".join(map(str, frames)), mission, level, best, start, money, reserve))


if __name__ == "__main__":
    main(*sys.argv[1:6])

"""Records the battle's touch script (content/survival/battle.touch) on the copy of the
survival level that battle-record.txt makes (play-with-grid.sh with it and 1 frame writes the
bundle to OUT/grid): plays from the start with the taps so far, reads the tap advisor's and the
probes' lines, appends the next tap and plays again. Taps go on the nearest living enemy or
creature while round 4's area transition has not run, then on the first area's arrival spot,
once the newcomer joined on the ground in the turrets' range, ten seconds later on the ground
nearer the mortar, and on Retry once the results show; it stops when the level has started
again. An enemy tap after which an enemy is left dying is tried again a few frames later.
usage: record_battle.py PLAYER GRID_BUNDLE PROFILE OUT_TOUCH WORKDIR [WINDOW LIMIT [SEED_TOUCH WHYS]]
(SEED_TOUCH: taps to start from, WHYS their kinds, comma-separated: enemy, spot, crossfire, closer)"""
import re
import subprocess
import sys
import os

player, bundle, profile, out, work = sys.argv[1:6]
GAP = 12
LEAD = 3
# Frames from the tap into the turrets' range to the tap nearer the mortar: the squad stands where
# both turrets reach it for ten seconds, then the mortar's shells fall among both soldiers.
CLOSER = 293
# Frames the results stay on the screen before Retry is tapped.
RESULTS_READ = 60
taps = []  # (frame, x, y, why)


def write(path, taps):
    with open(path, "w") as f:
        for frame, x, y, why in taps:
            f.write("%d 0 began %d %d\n%d 0 ended %d %d 1\n" % (frame, x, y, frame + 2, x, y))


def play(frames):
    path = os.path.join(work, "try.touch")
    write(path, taps)
    env = dict(os.environ, KORVA_HOME=os.path.join(work, "home"))
    subprocess.run(["rm", "-rf", env["KORVA_HOME"]])
    with open(os.path.join(work, "try.log"), "w") as log:
        subprocess.run([player, "--headless", "--bundle", bundle, "--frames", str(frames), "--virtual-time", "--seed", "7",
                        "--profile", profile, "--touch-script", path], stdout=log, stderr=subprocess.STDOUT, env=env)
    text = open(os.path.join(work, "try.log"), errors="replace").read()
    open(os.path.join(work, "last.log"), "w").write(text)
    return text


def frame_of(t):
    return int(round(float(t) * 30)) + 1


def on_screen(x, y, vis):
    return vis == "True" and 2 <= x <= 318 and 2 <= y <= 478


def decide(text, last, not_before=0):
    after = max(last + GAP, not_before)
    frames = {}
    closer = {}
    for f, cx, cy, cv, sx, sy, sv, nx, ny, nv in re.findall(
            r"advisor: frame=(\d+) round=\d+ running=\w+ crossfire=(-?\d+) (-?\d+) (\w+) spot=(-?\d+) (-?\d+) (\w+)"
            r" closer=(-?\d+) (-?\d+) (\w+)", text):
        frames[int(f)] = (int(cx), int(cy), cv, int(sx), int(sy), sv)
        closer[int(f)] = (int(nx), int(ny), nv)
    # A tap's release reaches the scripts three frames after it began: aim where the zone is then.
    seen = {}
    for f, who, x, y, v in re.findall(r"advisor: tap frame=(\d+) enemy=\S+ id=(\S+) distance=\S+ at=(-?\d+) (-?\d+) (\w+)", text):
        if on_screen(int(x), int(y), v):
            seen[int(f)] = (who, int(x), int(y))
    suggestions = [(f, seen[f + LEAD][1], seen[f + LEAD][2]) for f in sorted(seen) if f + LEAD in seen and seen[f + LEAD][0] == seen[f][0]]
    results = [frame_of(t) for t in re.findall(r"battle probe: results t=([\d.]+)", text)]
    starts = [frame_of(t) for t in re.findall(r"battle probe: level started t=([\d.]+) round=0", text)]
    areas = [frame_of(t) for t, a in re.findall(r"battle probe: area t=([\d.]+) area=(\d+)", text) if a == "1"]
    offs = [frame_of(t) for t in re.findall(r"battle probe: cut-scene camera t=([\d.]+) on=False", text)]
    sizes = [(frame_of(t), int(n)) for t, n in re.findall(r"battle probe: squad t=([\d.]+) size=(\d+)", text)]
    joined = [f for f, n in sizes if n >= 2 and areas and f > areas[0]]
    lost = [f for f, n in sizes if n == 0]
    if results and starts and starts[-1] > results[0]:
        return "done", starts[-1]
    if results:
        return "tap", (max(after, results[0] + RESULTS_READ), 160, 390, "retry")
    if joined:
        crossfire = [t[0] for t in taps if t[3] == "crossfire"]
        if crossfire:
            if any(why == "closer" for _, _, _, why in taps):
                return "wait", None
            for f in sorted(closer):
                nx, ny, nv = closer[f]
                if f >= max(after, crossfire[0] + CLOSER) and on_screen(nx, ny, nv):
                    return "tap", (f, nx, ny, "closer")
            return "wait", None
        for f in sorted(frames):
            cx, cy, cv, _, _, _ = frames[f]
            if f >= max(after, joined[0] + 30) and on_screen(cx, cy, cv):
                return "tap", (f, cx, cy, "crossfire")
        return "wait", None
    if areas:
        back = [f for f in offs if f > areas[0]]
        if back:
            spot_taps = [t for t in taps if t[3] == "spot"]
            if not spot_taps or spot_taps[-1][0] + 600 < max(frames or [0]):
                for f in sorted(frames):
                    _, _, _, sx, sy, sv = frames[f]
                    if f >= max(after, back[0] + 15) and on_screen(sx, sy, sv):
                        return "tap", (f, sx, sy, "spot")
            return "wait", None
    for f, x, y in suggestions:
        if f >= after:
            return "tap", (f, x, y, "enemy")
    return "wait", None


if len(sys.argv) > 8:
    began = [l.split() for l in open(sys.argv[8]) if " began " in l]
    whys = sys.argv[9].split(",")
    for i, b in enumerate(began):
        taps.append((int(b[0]), int(b[3]), int(b[4]), whys[i] if i < len(whys) else "enemy"))
window = int(sys.argv[6]) if len(sys.argv) > 6 else 300
limit = int(sys.argv[7]) if len(sys.argv) > 7 else 12000
extra = 0
# An enemy left dying holds its round open until its body goes (ten seconds): when the taps so far
# leave one dying before the next tap could come, the last enemy tap is taken back and given a few
# frames later, which changes the draws of the fight after it (at most TRIES times a tap).
TRIES = 8
shifted = {}  # tap index: (first frame tried, tries)
accepted = set()
while True:
    last = taps[-1][0] if taps else 0
    frames = min(last + window + extra, limit)
    text = play(frames)
    index = len(taps)
    not_before = shifted[index][0] + 3 * shifted[index][1] if index in shifted else 0
    what, arg = decide(text, last, not_before)
    # A tap reaches the scripts three frames after it began: taps later than that cannot change a
    # death, and once the next tap would come after it too, the death is settled.
    settled = []
    for d in sorted(frame_of(t) for t in re.findall(r"battle probe: enemy dying t=([\d.]+)", text)):
        before = [k for k, tap in enumerate(taps) if tap[0] + 3 <= d]
        if d in accepted or not before:
            continue
        if len(before) < len(taps) or what != "tap" or arg[0] + 3 > d:
            settled.append((d, before[-1]))
            break
    if settled:
        d, undo = settled[0]
        first, tries = shifted.get(undo, (taps[undo][0], 0))
        if taps[undo][3] == "enemy" and tries < TRIES:
            shifted[undo] = (first, tries + 1)
            for k in [k for k in shifted if k > undo]:
                del shifted[k]
            print("an enemy left dying at frame %d: tap %d again after frame %d" % (d, undo, first + 3 * (tries + 1)),
                  flush=True)
            del taps[undo:]
            extra = 0
            continue
        accepted.add(d)
    rounds = re.findall(r"survival probe: round (\d+) t=([\d.]+)", text)
    print("played %d frames, %d taps, round %s: %s %r" % (frames, len(taps), rounds[-1] if rounds else "-", what, arg), flush=True)
    if what == "done":
        write(out, taps)
        print("done, restart at frame %d" % arg)
        break
    if what == "tap":
        taps.append(arg)
        extra = 0
        write(out, taps)
        continue
    if frames >= limit:
        write(out, taps)
        print("limit reached")
        break
    extra += 600

"""The pull tab end to end in the real headless player, against the local services server.

usage: player_services_pulltab.py PLAYER MKDATA WORK THEME LEVEL TOUCHES PROFILE SERVER

A level whose C# behaviour (Sample.PullTabOpener) calls activateLantrelUI at frame 10 and
deactivateLantrelUI at frame 330 is played for 400 frames on the virtual clock with a touch
script, the bundle's player-services settings pointing at the local services server. Asserted:
the usage events in the data store; the first tab's page (the news feed: the test theme's first
tab points at it here) fetched signed with the feed parameters (the server refuses unsigned
requests); the pull tab's state sequence (trace of recorded calls): out to the banner state once
the page and a banner picture are in, the banner rows stepping in turn, a tap on a banner row
posting its link and opening the pull tab fully (the linked page fetched in its tabbed form),
the close animating out; the script told the
pull tab is gone only after that;
a tap outside the overlay reaching the game and the tap on it not; the view-tree dumps of the
overlay's redraws; and the captured frames: the overlay drawn over the game's frame at the
bottom edge (the game's colour elsewhere), nothing of it before the opening and after the close.
"""
import glob
import io
import json
import os
import shutil
import socket
import sqlite3
import subprocess
import sys
import urllib.parse

import numpy as np
from PIL import Image

PLAYER, MKDATA, WORK, THEME, LEVEL, TOUCHES, PROFILE, SERVER = sys.argv[1:9]
sys.path.insert(0, os.path.dirname(os.path.abspath(SERVER)))
from pulltab_sample import make_bundle, start_server, write_scenarios, write_settings  # noqa: E402
GAME = np.array([26, 77, 51])  # the camera's background 0.1, 0.3, 0.2


def fail(message, output=""):
    print(output)
    print("FAIL: " + message)
    sys.exit(1)


def play(folder, bundle, captured):
    """Plays the bundle for 400 frames with a home, trace, view-tree dumps and frames in folder."""
    home = os.path.join(folder, "home")
    os.makedirs(os.path.join(home, "Documents"))
    trace, dumps, frames = (os.path.join(folder, name) for name in ("trace.txt", "trees", "frames"))
    env = dict(os.environ, KORVA_HOME=home, KORVA_PLAYER_SERVICES_TRACE=trace,
               KORVA_VIEW_TREE_DUMP=dumps)
    try:
        done = subprocess.run([PLAYER, "--bundle", bundle, "--frames", "400", "--virtual-time",
                               "--profile", PROFILE, "--touch-script", TOUCHES, "--capture",
                               frames, "--capture-frames", captured], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    except subprocess.TimeoutExpired as expired:
        fail("the player hung", (expired.stdout or b"").decode(errors="replace"))
    out = done.stdout.decode(errors="replace")
    with open(os.path.join(folder, "log.txt"), "w") as f:
        f.write(out)
    if done.returncode != 0:
        fail("player status %d" % done.returncode, out)
    if "PlayerLoop: 400 frames" not in out:
        fail("the player stopped before its last frame", out)
    return out, home, trace, dumps, frames


shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
server, cert, service, telemetry = start_server(SERVER, os.path.join(WORK, "server"), 120)
try:
    host = "localhost:%d" % service
    images, detail = write_scenarios(os.path.join(WORK, "server"), host)
    bundle = os.path.join(WORK, "bundle")
    make_bundle(MKDATA, LEVEL, THEME, bundle)
    write_settings(bundle, host, "localhost:%d" % telemetry, cert)
    # Every fifth frame of the banner state, where the rows step every 15 frames.
    out, home, trace, dumps, frames = play(
        WORK, bundle, ",".join(str(n) for n in [5] + list(range(60, 240, 5)) + [300, 399]))
finally:
    server.terminate()
    server.wait()

# The script's view: open at once, still open while the close animates, gone after it.
lines = out.splitlines()
if "Pull tab opener: opened at frame 10, active 1" not in lines:
    fail("the opening", out)
if "Pull tab opener: closing at frame 330, active 1" not in lines:
    fail("the pull tab is gone before its close animation ran", out)
gone = [int(line.split()[-1]) for line in lines if line.startswith("Pull tab opener: inactive")]
if len(gone) != 1 or not 330 < gone[0] < 400:
    fail("the script never heard that the pull tab is gone: %s" % gone, out)
# The tap above the overlay reaches the game (pixels, origin bottom left); the tap on the tab
# does not.
touches = [line for line in lines if line.startswith("Pull tab opener: game touch")]
if touches != ["Pull tab opener: game touch at 320,760 frame 41"]:
    fail("touches the game saw: %s" % touches, out)

# The usage events of the opening, the first tab and the close.
with open(os.path.join(home, "Documents", "DataStore")) as f:
    store = json.load(f)["root"]
usage = [record[6] for key in ("currentusagedata", "readyusagedata")
         for record in store.get(key, []) if isinstance(record, list) and len(record) > 6]
for event in ("LANTRELZORBANE_PULLTAB", "newstab", "DEACTIVATED_PULLTAB"):
    if event not in usage:
        fail("usage event %s missing from %s" % (event, usage))

# The first tab's page, the news feed, fetched with the feed parameters and the session's
# signature.
db = sqlite3.connect(os.path.join(WORK, "server", "services.sqlite"))
pages = db.execute(
    "select query, headers from requests where path = '/lite/newsfeed.cuid'").fetchall()
if len(pages) != 1:
    fail("the first tab's page requests: %s" % pages)
query = urllib.parse.parse_qs(pages[0][0])
if query.get("maxH") != ["300"] or "inTabbedView" in query or \
        not all(name in query for name in ("minsSinceInstall", "sessionNumber", "optOut")):
    fail("the feed parameters: " + pages[0][0])
if "x-lantrel-secret" not in pages[0][1].lower():
    fail("the page request is not signed: " + pages[0][1])

# The state sequence: out to the banner once the page is in, then the animated close.
with open(trace) as f:
    recorded = [line.rstrip("\n") for line in f]
calls = [line for line in recorded if "PullTab" in line and "bannerRow" not in line]
expected = ["session.activateLantrelPullTabOn lantrelzorbane edge 0 closed 0",
            "ZQPullTabViewController.initWithDelegate pulltab/bottom/lantrelzorbane_landscape "
            "pulltab/bottom/lantrelzorbane_portrait edge 0 state 2",
            "ZQPullTabViewController.state 2 pull_expand_1",
            "ZQPullTabViewController.state 3 pull_expand_2",
            "session.deactivateLantrelPullTab",
            "ZQPullTabViewController.deactivateWithAnimation 1",
            "ZQPullTabViewController.state 0 deactivate"]
if calls != expected:
    fail("pull tab calls:\n" + "\n".join(calls))
# The banner comes out only once a banner picture is in, and the tap on the banner row posts
# the row's link, which opens the pull tab fully.
def at(prefix):
    return next((i for i, line in enumerate(recorded) if line.startswith(prefix)), None)
loaded = at("ZQGenericTableViewController.prefetchLoaded https://%s/lite/images/banner_" % host)
if loaded is None or not loaded < at("ZQPullTabViewController.state 2 pull_expand_1"):
    fail("the banner state came before any banner picture was in:\n" + "\n".join(recorded))
link = at("ZQGenericTableViewController.tablelink")
if link is None or recorded[link].split()[-1] != detail or \
        not link < at("ZQPullTabViewController.state 3 pull_expand_2"):
    fail("the row tap's link and the full state:\n" + "\n".join(recorded))
fetched = {path: (query, headers) for path, query, headers in db.execute(
    "select path, query, headers from requests where path like '/lite/images/%' "
    "or path = '/lite/detail.cuid'")}
banners = {path for path in images if "/banner_" in path}
# The banners' pictures and the linked page, and of the page's pictures those its rows on
# screen show.
if not banners | {"/lite/detail.cuid"} <= set(fetched) <= set(images) | {"/lite/detail.cuid"} or \
        fetched["/lite/detail.cuid"][0] != "inTabbedView=1" or \
        not all("x-lantrel-secret" in headers.lower() for _, headers in fetched.values()):
    fail("the pictures and the linked page fetched: %s" % fetched)
# In the banner state the three rows step in turn (0.5 s each, 30 frames) until the close.
rows = [int(line.split()[-1]) for line in recorded if "bannerRow" in line]
if len(rows) < 5 or any(b != (a + 1) % 3 for a, b in zip(rows, rows[1:])):
    fail("banner rows: %s" % rows)

# The overlay's redraws: the view tree with the pull tab's root, its tab strip and the page.
trees = sorted(glob.glob(os.path.join(dumps, "view-tree-*.json")))
if not trees:
    fail("no view-tree dump")
def classes(view):
    yield view["class"]
    for sub in view.get("subviews", []):
        yield from classes(sub)
seen = set()
for path in trees:
    with open(path) as f:
        seen |= set(classes(json.load(f)))
for name in ("Window", "ZQPullTabView", "ZQSkinnedView", "ZQGenericTableView"):
    if name not in seen:
        fail("no %s in the view trees" % name)
if len(trees) > 40:
    fail("the overlay was drawn again %d times in 400 frames: only changes redraw it" % len(trees))

# The frames: nothing of the overlay before the opening and after the close; in the banner
# state the last rasterised overlay over the game's colour, the game's colour elsewhere.
def frame(number, folder=frames):
    return np.asarray(Image.open(os.path.join(folder, "frame-%05d.png" % number))
                      .convert("RGB")).astype(int)
def game_alone(number, folder=frames):
    off = np.abs(frame(number, folder) - GAME).sum(axis=2) > 12
    if off.any():
        fail("frame %d is not the game's colour alone (%d pixels differ)" % (number, off.sum()))
for number in (5, 399):
    game_alone(number)
shown = frame(200)
overlays = sorted(glob.glob(os.path.join(dumps, "overlay-*.png")))
best = None
for path in overlays:
    overlay = np.asarray(Image.open(path).convert("RGBA")).astype(int)
    if overlay.shape[:2] != shown.shape[:2] or not (overlay[:, :, 3] == 255).any():
        continue
    alpha = overlay[:, :, 3:4] / 255.0
    expected = overlay[:, :, :3] * alpha + GAME * (1 - alpha)
    error = np.abs(shown - expected).max()
    best = error if best is None else min(best, error)
# The texture keeps unpremultiplied bytes: edges at low alpha round by a few levels.
if best is None or best > 12:
    fail("frame 200 is no overlay picture over the game's frame (closest: %s)" % best)
if (np.abs(shown - GAME).sum(axis=2) > 12).sum() < 1000:
    fail("frame 200 shows too little of the overlay")

# Each banner picture the server served shows, in some frame of the banner state, in its cell
# (320 x 60 points at the right of the strip's centre line, two pixels a point) as the served
# picture scaled to the cell, within a small tolerance. The interface is in landscape on the
# phone's portrait screen: turned a quarter, the frame is the interface's root view, whose
# lower edge the banner row lies on.
CELL = (160, 520, 640, 120)  # x, y, width, height in pixels of the root view
def banner_error(view, served):
    x, y, w, h = CELL
    errors = [np.abs(view[y + dy:y + dy + h, x + dx:x + dx + w] - served).mean()
              for dy in range(-3, 1) for dx in range(-3, 4)]
    return min(errors)
views = {number: np.rot90(frame(number)) for number in range(60, 240, 5)}
for path, data in images.items():
    if "/banner_" not in path:
        continue
    served = np.asarray(Image.open(io.BytesIO(data)).convert("RGB")
                        .resize(CELL[2:], Image.BILINEAR)).astype(int)
    best = min((banner_error(view, served), number) for number, view in views.items())
    if best[0] > 6:
        fail("the banner %s is not in its cell in any frame (closest: frame %d, mean error %.1f)"
             % (path, best[1], best[0]))

# The same bundle with the services host on a closed port of this machine (bound, never
# listening: connections are refused at once). The first tab's page cannot be had, so the pull
# tab takes its failed-page road: it never comes out and ends itself, the script hears it is gone
# long before its own close, every tap reaches the game and the game plays to its last frame.
offline = os.path.join(WORK, "offline")
closed = socket.socket()
try:
    closed.bind(("127.0.0.1", 0))
    shutil.copytree(bundle, os.path.join(offline, "bundle"))
    address = "127.0.0.1:%d" % closed.getsockname()[1]
    write_settings(os.path.join(offline, "bundle"), address, address, cert)
    out, _, trace, _, frames = play(offline, os.path.join(offline, "bundle"), "200,399")
finally:
    closed.close()
lines = out.splitlines()
gone_offline = [int(line.split()[-1]) for line in lines
                if line.startswith("Pull tab opener: inactive")]
if "Pull tab opener: opened at frame 10, active 1" not in lines or len(gone_offline) != 1 or \
        not 10 < gone_offline[0] < 330:
    fail("without a server the pull tab did not end itself: %s" % gone_offline, out)
touches = [line for line in lines if line.startswith("Pull tab opener: game touch")]
if len(touches) != 3:
    fail("without a server every tap reaches the game: %s" % touches, out)
with open(trace) as f:
    recorded = [line.rstrip("\n") for line in f if "PullTab" in line]
if "ZQPullTabViewController.pageFailed 0" not in recorded or \
        any(line.startswith("ZQPullTabViewController.state ") for line in recorded):
    fail("without a server, pull tab calls:\n" + "\n".join(recorded))
for number in (200, 399):
    game_alone(number, frames)
print("pull tab end to end: %d redraws, closed at frame %d; without a server gone at frame %d" %
      (len(trees), gone[0], gone_offline[0]))

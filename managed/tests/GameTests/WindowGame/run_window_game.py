#!/usr/bin/python3
"""The whole game played in a desktop window, by mouse, on an Xvfb display of its own.

The game bundle carries the window guide in its boot scene; the home has the save the whole-game
run seeds (tutorial done, level 1). korva-player --window runs on real time; each time the guide
names the place of its next target ("window: click X Y"), the mouse clicks there with xdotool
(once: when the guide asks again, the click is sent again only if its finger has long not come;
the boot screen goes on by itself): title, level list, barracks, the first mission's support
menu, its pause menu and that menu's close button, and the mission's information pop-up's OK
whenever it has opened over the game (the window's picture of each screen is kept as
window-NAME.png). Before the title's click a click off its target goes out, which the guide
must log as a stray finger and not take for the click. In the pause menu (the game stands still)
the guide has the player capture the frame; the window then loses its focus (the app resigns
active) and is hidden and shown again (it draws its last frame again), the window's own picture
is taken with ImageMagick's import and held against the capture, and the focus comes back (the
app becomes active) once the player has stood paused longer than the guide waits before asking
again, which it must not do at once on resuming: a pause is no time of waiting for a click.
Then the window is closed as a person closes it (WM_DELETE_WINDOW): the app terminates through
its terminate path, with status 0. Checked from the player's log: each screen
was loaded in order, the guide saw each click's finger and the pause, and the lifecycle lines.
The window is heard with no SDL_AUDIODRIVER named: the machine's default playback device (ALSA's,
pointed by a configuration of the test's own at a pipe the test drains at the device's pace)
must carry the game's sound, not silence.

usage: run_window_game.py WORK PLAYER TESTHOST MKDATA MANAGED SOURCE
"""
import os
import shutil
import subprocess
import sys
import threading
import time

import numpy
from PIL import Image

work, player, testhost, mkdata, managed, source = sys.argv[1:7]
sys.path.insert(0, os.path.join(source, "tests", "support"))
import window_display  # noqa: E402
here = os.path.dirname(os.path.abspath(__file__))
contentgen = os.path.join(source, "tools", "contentgen")
home = os.path.join(work, "home")
log_path = os.path.join(work, "player.log")
TIMEOUT = 240  # seconds for the whole play
# The guide asks again for a click that has not come after a few seconds of its own; a click the
# test has sent may still be on its way on a loaded machine (a picture taken, three xdotool runs,
# the player's next look at its window), and a second one would land on the screen the first has
# opened. A click is only sent again once this long has passed since the last one went out.
CLICK_AGAIN = 30.0
# Longer than the guide's wait before it asks again (5 s of play).
PAUSE_HOLD = 6.0
game = None
window = None
clicked = None  # (what the guide asked for, when the click went out) until its finger is seen


def fail(why):
    print("FAILED: " + why)
    if os.path.exists(log_path):
        with open(log_path, errors="replace") as f:
            lines = [l for l in f.read().splitlines() if "accelerometer" not in l]
        print("\n".join(lines[-40:]))
    if game is not None and (clicked is not None or window is None):
        # Where the asked-for click went: what the display holds and where its pointer is.
        print("display %s; clicks went to window %s at %s" % (display, window, clicked))
        for args in (["xwininfo", "-root", "-tree"], ["xdotool", "getmouselocation"],
                     ["xdotool", "search", "--name", "^Korva$"]):
            result = subprocess.run(args, env=env, capture_output=True, text=True)
            print("$ %s\n%s%s" % (" ".join(args), result.stdout, result.stderr))
    sys.exit(1)


def read_log():
    """The player's log up to its last complete line: the line being written is read next time."""
    with open(log_path, errors="replace") as f:
        text = f.read()
    return text[:text.rfind("\n") + 1]


def wait_until(done, seconds, why):
    """Polls until done() holds; the bound is generous, for a machine under heavy load."""
    deadline = time.time() + seconds
    while not done():
        if time.time() > deadline:
            fail(why)
        if game is not None and game.poll() is not None:
            fail("the player ended with status %d while waiting: %s" % (game.returncode, why))
        time.sleep(0.1)


def png_complete(path):
    """Whether the file is a whole picture (the player's writer thread may still be at it)."""
    try:
        with Image.open(path) as picture:
            picture.load()
        return True
    except (OSError, SyntaxError, ValueError):
        return False


def run(args, log, env=None):
    with open(os.path.join(work, log), "w") as out:
        if subprocess.call(args, stdout=out, stderr=subprocess.STDOUT, env=env) != 0:
            with open(os.path.join(work, log), errors="replace") as f:
                print(f.read()[-4000:])
            fail("%s failed" % os.path.basename(args[0] if args[0] != "sh" else args[1]))


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)

# The bundle with the guide, the missions' grid baked in.
grid = os.path.join(work, "mission-grid.settings")
run(["/usr/bin/python3", contentgen, "game", os.path.join(work, "Game.app"),
     "--bin", os.path.dirname(mkdata),  # korva-testhost and korva-atlasgen are built beside korva-mkdata
     "--managed", managed, "--src", os.path.join(work, "src"), "--log", os.path.join(work, "mkdata.log"),
     "--grid", grid, "--assembly", "WindowGameGuide.dll", "--first", os.path.join(here, "guide.scene")],
    "describe.log")
# The seeded save; the game keeps it two folders above its data, so the bundle lies in the home.
os.makedirs(home)
run([testhost, "--no-bundle", managed, os.path.join(managed, "GameTests.WholeGame.dll"),
     "-run=GameTests.WholeGame.SaveSteps"], "seed.log",
    dict(os.environ, KORVA_TESTHOST_HOME=home, KORVA_RUN_STEP="seed"))
shutil.rmtree(os.path.join(home, "App.app"), ignore_errors=True)
os.symlink(os.path.join(work, "Game.app"), os.path.join(home, "Game.app"))
documents = os.path.join(home, "Documents")
saves_before = {n: os.path.getmtime(os.path.join(documents, n)) for n in os.listdir(documents)}

# A display of our own, which never resets under the player.
xvfb, display = window_display.start_xvfb()
if xvfb is None:
    fail("Xvfb did not start")
env = dict(os.environ, DISPLAY=display, KORVA_HOME=home)
env.pop("WAYLAND_DISPLAY", None)
# The window's events as the player's toolkit took them (not its motion), in the player's log:
# whether a click that never came reached the player at all.
player_env = dict(env, SDL_EVENT_LOGGING="1")


class DefaultDevice:
    """ALSA's default playback device as a pipe: SDL takes it when no SDL_AUDIODRIVER names a
    driver and no sound server answers. The device's blocks come as 32-bit float stereo at
    44.1 kHz (what the player asks for, taken as it is); they are read at that pace, as a sound
    card would take them, so the mix runs on real time and the pipe never fills for good."""
    RATE = 44100 * 2 * 4

    def __init__(self):
        self.pipe = os.path.join(work, "default-device.pcm")
        os.mkfifo(self.pipe)
        self.config = os.path.join(work, "asound.conf")
        with open(self.config, "w") as f:
            f.write('pcm.!default {\n  type file\n  slave.pcm "null"\n  file "%s"\n  format "raw"\n}\n'
                    'pcm.null { type null }\n' % self.pipe)
        self.bytes = 0
        self.loudest = 0.0
        self.sounding = 0  # samples that are not zero
        self.done = False
        # Opened now without waiting, so that the player's open of the device finds a reader.
        self.fd = os.open(self.pipe, os.O_RDONLY | os.O_NONBLOCK)
        self.thread = threading.Thread(target=self.drain, daemon=True)
        self.thread.start()

    def drain(self):
        start, writer_seen, rest = None, False, b""
        while not self.done:
            try:
                chunk = os.read(self.fd, 65536)
            except BlockingIOError:
                chunk = None  # the player holds the device, nothing to take yet
            if not chunk:
                if chunk == b"" and writer_seen and game is not None and game.poll() is not None:
                    break
                time.sleep(0.02)
                continue
            writer_seen = True
            if start is None:
                start = time.time()
            data = rest + chunk
            whole = len(data) // 4 * 4
            samples = numpy.frombuffer(data[:whole], dtype="<f4")
            rest = data[whole:]
            self.bytes += len(chunk)
            if samples.size:
                self.loudest = max(self.loudest, float(numpy.nanmax(numpy.abs(samples))))
                self.sounding += int(numpy.count_nonzero(samples))
            ahead = start + self.bytes / self.RATE - time.time()
            if ahead > 0:
                time.sleep(ahead)

    def stop(self):
        self.done = True
        self.thread.join(5)
        os.close(self.fd)


device = DefaultDevice()
player_env["ALSA_CONFIG_PATH"] = device.config
# The window finds the device by itself: no driver is named.
player_env.pop("SDL_AUDIODRIVER", None)


def xdotool(*args, check=True):
    result = subprocess.run(["xdotool"] + [str(a) for a in args], env=env, capture_output=True,
                            text=True)
    if check and result.returncode != 0:
        fail("xdotool %s: status %d: %s" % (" ".join(str(a) for a in args), result.returncode,
                                            result.stderr.strip()))
    return result.stdout.strip()


def picture(path):
    """The window's picture. ImageMagick's import grabs the display and waits for a person's click
    when the window is gone, so it is given a bound (it lets go when it is ended)."""
    try:
        result = subprocess.run(["import", "-window", str(window), path], env=env,
                                capture_output=True, text=True, timeout=60)
    except subprocess.TimeoutExpired:
        fail("import did not picture window %s in 60 s" % window)
    if result.returncode != 0:
        fail("import: status %d: %s" % (result.returncode, result.stderr.strip()))


def click_at(screen, view_x, view_y):
    """Clicks the view's pixel: the view fills the window (fitted, centred)."""
    geometry = xdotool("getwindowgeometry", window)
    size = [int(v) for v in geometry.split("Geometry: ")[1].split("x")]
    scale = min(size[0] / screen[0], size[1] / screen[1])
    x = (size[0] - screen[0] * scale) / 2 + view_x * scale
    y = (size[1] - screen[1] * scale) / 2 + view_y * scale
    xdotool("mousemove", "--window", window, int(x), int(y))
    time.sleep(0.05)
    xdotool("click", "--window", window, 1)


def close_window(window):
    """What a window manager sends when a person closes the window: WM_DELETE_WINDOW."""
    if not window_display.close_window(display, window):
        fail("cannot open the display to close the window")


try:
    out = open(log_path, "w")
    game = subprocess.Popen([player, "--window", "--bundle", os.path.join(home, "Game.app"),
                             "--seed", "7"], stdout=out, stderr=subprocess.STDOUT,
                            env=player_env)
    start = time.time()
    seen = 0
    screen = None
    compared = False
    strayed = False
    log_text = ""

    def wait_for(text, seconds=60):
        def logged():
            global log_text
            log_text = read_log()
            return text in log_text
        wait_until(logged, seconds, "no %r in the log" % text)

    def against_capture(shot, capture):
        """The window's picture against the capture: mean difference, pixels off, spread."""
        a = numpy.asarray(Image.open(shot).convert("RGB"), dtype=numpy.int32)
        b = numpy.asarray(Image.open(capture).convert("RGB"), dtype=numpy.int32)
        if a.shape != b.shape:
            fail("the window's picture is %s, the capture %s" % (a.shape, b.shape))
        diff = numpy.abs(a - b)
        return diff.mean(), (diff.max(axis=2) > 24).mean(), a.std()

    while True:
        if time.time() - start > TIMEOUT:
            fail("the play took longer than %d s" % TIMEOUT)
        if game.poll() is not None:
            fail("the player ended with status %d during the play" % game.returncode)
        if window is None:
            found = xdotool("search", "--name", "^Korva$", check=False).split()
            window = int(found[0]) if found else None
            if window is None:
                if time.time() - start > 120:
                    fail("no window named Korva on the display in 120 s")
                # No line is taken before the window is there to picture and click.
                time.sleep(0.05)
                continue
        log_text = read_log()
        lines = log_text.splitlines()
        new, seen = lines[seen:], len(lines)
        for line in new:
            if not line.startswith("window: "):
                continue
            words = line.split()
            if words[1] == "reached":
                screen = [int(v) for v in line.split(" at ")[-1].split()[0].split("x")]
                # What the window shows there, for a person to look at.
                picture(os.path.join(work, "window-%s.png" % words[2]))
            elif words[1] in ("touched", "missed"):
                # Missed: the click came after its target had gone (the guide asks again).
                clicked = None
            elif words[1] == "click":
                asked = line.split(" (")[-1].split(")")[0]
                if clicked is not None and clicked[0] == asked and \
                        time.time() - clicked[1] < CLICK_AGAIN:
                    continue
                if not strayed:
                    # Empty sky on the title, far from its target: a finger, but not the click.
                    strayed = True
                    click_at(screen, 40, 40)
                    wait_for("window: stray touch at ")
                    if "window: touched" in log_text:
                        fail("the guide took a finger off its target for the click")
                # The guide's pixels are the view's.
                click_at(screen, int(words[2]), int(words[3]))
                clicked = (asked, time.time())
            elif words[1] == "captured":
                capture = os.path.join(documents, words[2])
                wait_until(lambda: png_complete(capture), 60, "no whole capture " + words[2])
                # Away from the window and back: the app resigns, then becomes active again.
                root = subprocess.run(["xwininfo", "-root"], env=env, capture_output=True,
                                      text=True).stdout.split("Window id: ")[1].split()[0]
                xdotool("windowfocus", int(root, 16))
                wait_for("-> applicationDidResignActive()")
                # The player has paused once the game heard of it: from here no frame is made.
                wait_for("window: paused by the platform")
                paused_at = time.time()
                # Hidden and shown again while no frames are made: the window draws its last
                # picture again, once the player has taken the exposure from its queue; on a
                # loaded machine that may be a while, so the window is pictured until it shows
                # the capture (a window that never draws again fails at the bound).
                xdotool("windowunmap", "--sync", window)
                xdotool("windowmap", "--sync", window)
                shot = os.path.join(work, "window-pausemenu.png")
                deadline = time.time() + 60
                while True:
                    time.sleep(0.5)
                    picture(shot)
                    mean, off, spread = against_capture(shot, capture)
                    if (mean <= 2.0 and off <= 0.005) or time.time() > deadline:
                        break
                    if game.poll() is not None:
                        fail("the player ended with status %d in the pause menu" % game.returncode)
                print("window against capture: mean difference %.3f, %.4f of the pixels off"
                      % (mean, off))
                if mean > 2.0 or off > 0.005:
                    fail("the window does not show the captured frame (mean %.3f, off %.4f)"
                         % (mean, off))
                if spread < 4:
                    fail("the pause menu's frame is flat: nothing drawn")
                compared = True
                time.sleep(max(0.0, paused_at + PAUSE_HOLD - time.time()))
                xdotool("windowfocus", window)
                wait_for("-> applicationDidBecomeActive()")
        if "window: touched pausemenu" in log_text:
            break
        time.sleep(0.05)

    # Out of the pause menu: closing the window is the app's terminate.
    wait_for("window: touched pausemenu")
    time.sleep(1.0)
    close_window(window)
    try:
        status = game.wait(60)
    except subprocess.TimeoutExpired:
        fail("the player did not end after its window was closed")
    log_text = read_log()
    if status != 0:
        fail("the player ended with status %d" % status)
    if not compared:
        fail("the pause menu's frame was never compared")

    def order(items, what):
        at = 0
        for item in items:
            found = log_text.find(item, at)
            if found < 0:
                fail("%s: no %r after the ones before it" % (what, item))
            at = found
    order(['Loaded level 0 "Boot"', '"Title"', '"LevelList"', '"Barracks"', '"Mission01"'],
          "the screens")
    order(["window: touched " + n for n in
           ["title", "levellist", "barracks", "mission", "supportmenu", "pausemenu"]],
          "the guide's clicks")
    order(["window: captured window-pausemenu.png paused=True", "-> applicationDidResignActive()",
           "window: paused by the platform", "-> applicationDidBecomeActive()",
           "window: resumed by the platform", "window: touched pausemenu",
           "-> applicationWillTerminate()", "PlayerLoop: ", "window: quit after 6 of 6 clicks"],
          "the lifecycle")
    # The guide asks again only after 5 s of play (its lines carry its real-time clock): the time
    # the player stood paused is no time waited for the click.
    paused = []
    asked = None  # (target, when) of the click last asked for and not yet touched
    for line in log_text.splitlines():
        if not line.startswith("window: "):
            continue
        at = float(line.split(" t=")[-1])
        if line.startswith("window: paused by the platform"):
            paused.append([at, None])
        elif line.startswith("window: resumed by the platform"):
            paused[-1][1] = at
        elif line.startswith("window: click "):
            target = line.split(" (")[-1].split(")")[0]
            if asked is not None and asked[0] == target:
                played = at - asked[1] - sum(max(0.0, min(end, at) - max(start, asked[1]))
                                             for start, end in paused if end is not None)
                if played < 4.5:
                    fail("the guide asked again for %s after %.1f s of play" % (target, played))
            asked = (target, at)
        elif line.startswith("window: touched ") or line.startswith("window: missed "):
            asked = None
    device.stop()
    heard = device.bytes / DefaultDevice.RATE
    print("the default device took %.1f s of sound, its loudest sample %.3f, %d samples not zero"
          % (heard, device.loudest, device.sounding))
    if heard < 5.0:
        fail("the window played %.1f s into the default playback device" % heard)
    if device.loudest < 0.01 or device.sounding < 44100:
        fail("the window's sound was silence (loudest sample %.4f)" % device.loudest)
    if device.loudest > 1.5:
        fail("the default device took no float stereo (loudest sample %g)" % device.loudest)
    saved = [n for n in os.listdir(documents) if n.endswith(".sav") and
             os.path.getmtime(os.path.join(documents, n)) > saves_before.get(n, 0)]
    if not saved:
        fail("the terminate path wrote no save file")
    print("played in a window on %s: %s saved, %.1f s" % (display, ", ".join(sorted(saved)),
                                                         time.time() - start))
finally:
    if game is not None and game.poll() is None:
        game.kill()
        game.wait()
    xvfb.terminate()
    xvfb.wait()

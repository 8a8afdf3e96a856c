#!/usr/bin/python3
"""A new player's first hour in the window, by mouse, on an Xvfb display of its own.

`scripts/play` starts with a new, empty KORVA_HOME, and every click is a real X pointer event
(xdotool) at a place found on the window's own pixels (ImageMagick's import of the display) or
at a control's place in the HUD's layout (the window is the phone's landscape layout at 960 by
640, so a control's place is a fixed share of it):
- the title: the orange Play button, with Levels and Tutorial greyed;
- the scripted first level, "Training", played as its texts say: the squad (its soldiers' light
  green shirts) walks to the white glow of the lit marker ahead, shoots the targets under the
  glows (walking nearer first when they stand far), opens the support menu (the HUD's first
  button) and taps the quick button the text points at (the middle one of the menu's bottom row)
  until the menu closes, picks up the green bonus, shoots the riflemen's red coats, the dump's
  crate and the bunker's grey walls that come later without a glow, opens the map (the HUD's
  second button) and closes it (its close button below the map), and walks into the green exit
  ring; an information pop-up is closed by its orange OK. Each change of the typed instruction
  at the screen's bottom counts a step: the bonus waits until the support is ordered (it lies
  just past the third marker) and the unlit targets until the glowing ones are down;
- the opening story, which a click leaves for the barracks (its welcome pop-up closed), the
  barracks' Leave to the title, whose campaign buttons are lit now, its Levels, the level
  list's first tile (the green one), the barracks' Start, and the first mission.
Then the window is closed as a person closes it (the player quits with status 0), and
`scripts/play` starts again on the same home: the title has both campaign buttons lit (the
first level's end was kept), Escape on it, with no back control there, does nothing, and its
Levels shows the level list with the first level open. The player's log is read only for
which scene is loaded. The first mission is not played here (GameTests.Campaign's tap advisor
wins it headless).

Screenshots (in WORK): first-title.png, training.png, support-N.png (the
support menu after the Nth tap on its quick button), text-NN.png (each new instruction once it
is typed, NN counting them), story.png, barracks.png, barracks-leave.png, campaign-title.png,
levellist.png, mission-barracks.png, mission-barracks-start.png, mission.png,
second-title.png, second-levellist.png; last.png is the latest look during the first level.

usage: first_hour.py WORK BUILD SOURCE
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import time

import numpy
from PIL import Image
from scipy import ndimage

work, build, source = sys.argv[1:4]
sys.path.insert(0, os.path.join(source, "tests", "support"))
import window_display  # noqa: E402

home = os.path.join(work, "home")
game = None
log_path = None
TRAINING_SECONDS = 600  # for the whole first level on real time (about three minutes at ease)
STALL_SECONDS = 90  # a step that lasts this long is stuck


def fail(why):
    print("FAILED: " + why)
    if log_path and os.path.exists(log_path):
        with open(log_path, errors="replace") as f:
            print("\n".join(f.read().splitlines()[-30:]))
    if game is not None and game.poll() is None:
        game.kill()
    sys.exit(1)


def scenes():
    """The scenes loaded so far, in order."""
    with open(log_path, errors="replace") as f:
        return re.findall(r'Loaded level \d+ "([^"]*)"', f.read())


def wait_until(done, seconds, why):
    deadline = time.time() + seconds
    while not done():
        if time.time() > deadline:
            fail(why)
        if game.poll() is not None:
            fail("the player ended with status %d while waiting: %s" % (game.returncode, why))
        time.sleep(0.2)


def start(name):
    """scripts/play on the home; the window once it is mapped."""
    global game, log_path
    log_path = os.path.join(work, name + ".log")
    out = open(log_path, "w")
    game = subprocess.Popen(["sh", os.path.join(source, "scripts", "play"), build], env=env,
                            stdout=out, stderr=subprocess.STDOUT)
    wait_until(lambda: "Title" in scenes(), 240, "the title")
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Korva$"], env=env,
                           capture_output=True, text=True, timeout=60)
    if not found.stdout.split():
        fail("no window")
    return int(found.stdout.split()[0])


def geometry(window):
    """(x, y, width, height) of the window on the display."""
    text = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)], env=env,
                          capture_output=True, text=True).stdout
    values = dict(line.split("=") for line in text.split() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def shot(window, name=None):
    """The window's pixels as the display shows them, kept as WORK/NAME.png when named."""
    path = os.path.join(work, (name or "last") + ".png")
    whole_path = os.path.join(work, "display.png")
    subprocess.run(["import", "-window", "root", whole_path], env=env, check=True)
    x, y, w, h = geometry(window)
    with Image.open(whole_path) as whole:
        picture = whole.convert("RGB").crop((x, y, x + w, y + h))
    picture.save(path + ".part", format="PNG")
    os.replace(path + ".part", path)
    return numpy.asarray(picture).astype(int)


def click(window, at):
    x, y, _, _ = geometry(window)
    subprocess.run(["xdotool", "mousemove", str(x + int(at[0])), str(y + int(at[1])), "click", "1"], env=env,
                   check=True)


def blobs(mask, least):
    """The middles of the mask's patches of at least LEAST pixels, as (x, y, size)."""
    labels, count = ndimage.label(mask)
    found = []
    for index, (ys, xs) in enumerate(ndimage.find_objects(labels)):
        size = int((labels[ys, xs] == index + 1).sum())
        if size >= least:
            cy, cx = ndimage.center_of_mass(labels == index + 1)
            found.append((int(cx), int(cy), size))
    return found


def colour(pixels, low, high):
    return numpy.all((pixels >= low) & (pixels <= high), axis=2)


def orange(pixels):
    """The orange of the title's Play button, the pop-ups' OK and the barracks' Start."""
    r, g, b = pixels[..., 0], pixels[..., 1], pixels[..., 2]
    return (r > 150) & (g > 60) & (g < 120) & (b < 60)


def play_button(pixels):
    """The title's Play button: the one orange patch."""
    mask = orange(pixels)
    return centre(mask) if mask.sum() > 200 else None


def centre(mask):
    ys, xs = numpy.nonzero(mask)
    return (int(xs.mean()), int(ys.mean())) if len(xs) else None


def greyed(pixels, at):
    """Whether the button whose middle is AT is drawn grey (disabled): its face has no colour."""
    x, y = at
    face = pixels[y - 8:y + 8, x - 60:x + 60].reshape(-1, 3)
    return numpy.median(face.max(axis=1) - face.min(axis=1)) < 20


class Screen:
    """What the test looks for on a frame of the window (960 by 640 points, the phone's landscape
    layout scaled, so the layout's places are fractions of the window)."""

    def __init__(self, pixels):
        self.pixels = pixels
        self.h, self.w = pixels.shape[:2]
        self.area = numpy.zeros((self.h, self.w), bool)
        # Clear of the HUD's top rows, its corner buttons and the instruction at the bottom.
        self.area[int(self.h * 0.2):int(self.h * 0.88), int(self.w * 0.1):int(self.w * 0.9)] = True
        self.area[int(self.h * 0.68):, int(self.w * 0.27):int(self.w * 0.73)] = False
        # The squad: its soldiers' light green shirts; their feet stand a little lower.
        shirts = [b for b in blobs(self.mask((70, 150, 0), (140, 215, 80)) & (self.green() > 60), 15) if b[2] < 400]
        self.shirts = shirts
        if shirts:
            self.squad = (sum(b[0] for b in shirts) / len(shirts), sum(b[1] for b in shirts) / len(shirts) + 25)
        else:
            self.squad = (self.w * 0.5, self.h * 0.55)

    def green(self):
        return self.pixels[..., 1] - self.pixels[..., 0]

    def mask(self, low, high):
        return colour(self.pixels, low, high) & self.area

    def at(self, fx, fy):
        return (self.w * fx, self.h * fy)

    def distance(self, point):
        return ((point[0] - self.squad[0]) ** 2 + (point[1] - self.squad[1]) ** 2) ** 0.5

    def nearest(self, found):
        return sorted(found, key=self.distance)

    def glows(self):
        """The white glows of the lit marker or targets ahead of the squad (its own white is no
        glow, nor what a reached marker left at its feet), nearest first."""
        found = blobs((self.pixels.min(axis=2) > 225) & self.area, 25)
        return self.nearest(b for b in found if self.distance(b) > 70 and b[1] < self.squad[1] - 20)

    def riflemen(self):
        """The riflemen's red coats (darker than the gates' red), nearest first."""
        return self.nearest(blobs(self.mask((190, 45, 28), (240, 78, 56)), 12))

    def crates(self):
        """The supply dumps' tan crates (the barriers' beams of the same wood are long and thin)."""
        labels, _ = ndimage.label(self.mask((195, 150, 90), (230, 190, 125)))
        found = []
        for index, (ys, xs) in enumerate(ndimage.find_objects(labels)):
            size = int((labels[ys, xs] == index + 1).sum())
            width, height = xs.stop - xs.start, ys.stop - ys.start
            if size >= 120 and width < 5 * height:
                found.append(((xs.start + xs.stop) // 2, (ys.start + ys.stop) // 2, size))
        return self.nearest(b for b in found if self.distance(b) > 40)

    def bunkers(self):
        """The bunkers' grey walls, nearest first."""
        mask = self.mask((140, 140, 132), (175, 172, 165))
        mask &= numpy.abs(self.pixels[..., 0] - self.pixels[..., 2]) < 16
        return self.nearest(blobs(mask, 300))

    def bonus(self):
        return self.nearest(blobs(self.mask((60, 220, 60), (130, 255, 140)), 20))

    def exit_ring(self):
        mask = self.mask((60, 140, 50), (120, 200, 110)) & (self.green() > 45)
        found = blobs(mask, 300)
        return max(found, key=lambda b: b[2]) if found else None

    def instruction(self):
        """The white letters of the instruction's first line on its backdrop at the screen's bottom."""
        band = self.pixels[int(self.h * 0.715):int(self.h * 0.77), int(self.w * 0.3):int(self.w * 0.7)]
        return band.min(axis=2) > 215

    def popup_ok(self):
        """The information pop-up's orange OK in the middle of the screen, when one is open."""
        middle = numpy.zeros((self.h, self.w), bool)
        middle[int(self.h * 0.3):int(self.h * 0.85), int(self.w * 0.3):int(self.w * 0.7)] = True
        found = blobs(orange(self.pixels) & middle, 300)
        return found[0] if found else None

    def menu_open(self):
        """The support menu's dark panel over the middle of the view."""
        box = self.pixels[int(self.h * 0.25):int(self.h * 0.75), int(self.w * 0.5):int(self.w * 0.75)]
        return colour(box, (15, 25, 35), (40, 50, 65)).mean() > 0.6

    def dimmed(self):
        """The briefing's dimming over the battle: the whole view dark."""
        return self.pixels[int(self.h * 0.2):int(self.h * 0.8)].mean() < 45


# The targets of the first groups glow; after the text that follows the glowing riflemen (the
# eighth change of the text) the bunker, the dump and the last riflemen are shot as they are.
# Before, a shot at one of them would send the squad on past the glowing ones.
LAST_GLOWING_TEXT = 8
# How far (in window pixels) a target may stand from the squad for a click on it to be a shot.
SHOT_REACH = 170


class Training:
    """The scripted first level played as its texts say, by what the window shows. The texts'
    changes count the steps; the level's four things to do that are not a walk or a shot come in
    a fixed order (the support menu, the bonus, the map, the exit), each when nothing else is
    left to walk to or shoot."""

    def __init__(self, window):
        self.window = window
        self.changes = 0
        self.ordered = 0
        self.support = False
        self.map_opened = False
        self.map_closed = False
        self.actions = []

    def do(self, what, at):
        self.actions.append((self.changes, what, (int(at[0]), int(at[1]))))
        click(self.window, at)

    def shoot_or_near(self, screen, target, what, lower=0):
        if screen.distance(target) > SHOT_REACH:
            share = 1 - 0.7 * SHOT_REACH / screen.distance(target)
            self.do("walk toward " + what, (screen.squad[0] + (target[0] - screen.squad[0]) * share,
                                            screen.squad[1] + (target[1] - screen.squad[1]) * share))
        else:
            self.do(what, (target[0], target[1] + lower))

    def act(self, screen):
        ok = screen.popup_ok()
        if ok is not None:
            self.do("pop-up OK", ok)
            return
        if screen.menu_open():
            # The support the text points at: the middle button of the menu's bottom row, tapped
            # twice (the first asks again); the second orders it and closes the menu.
            if self.ordered < 4:
                self.ordered += 1
                self.do("order the support", screen.at(0.5, 0.95))
                shot(self.window, "support-%d" % self.ordered)
            else:
                self.do("close the support menu", screen.at(0.5, 0.8))
            return
        if self.ordered >= 2:
            self.support = True
        if screen.dimmed():
            # The briefing's close button: below the map's right half.
            self.map_closed = self.map_opened
            self.do("close the map", screen.at(0.6, 0.8))
            return
        glows, riflemen = screen.glows(), screen.riflemen()
        near = [t for t in riflemen + screen.crates() + screen.bunkers() if screen.distance(t) <= SHOT_REACH]
        if self.support and screen.bonus():
            self.do("the bonus", screen.bonus()[0])
        elif glows:
            glow = glows[0]
            under = [t for t in riflemen + screen.crates()
                     if abs(t[0] - glow[0]) < 40 and 0 <= t[1] - glow[1] < 60]
            if under:
                # A target's glow stands over it: the shot goes to its body.
                self.shoot_or_near(screen, under[0], "glowing target")
            elif screen.distance(glow) > SHOT_REACH:
                self.shoot_or_near(screen, glow, "marker")
            else:
                # The glow's foot, where the marker lies (not beyond it: the bonus lies a little
                # past the third, and is to be picked up only after the support is ordered).
                at = (glow[0], glow[1] + 10)
                if any(abs(at[0] - b[0]) < 30 and abs(at[1] - b[1]) < 45 for b in screen.shirts):
                    # A click on a soldier would be taken for the squad's own tap: a little beyond.
                    at = (glow[0] + (glow[0] - screen.squad[0]) * 0.3, glow[1] + (glow[1] - screen.squad[1]) * 0.3)
                self.do("marker", at)
        elif self.changes >= LAST_GLOWING_TEXT and near:
            self.shoot_or_near(screen, screen.nearest(near)[0], "target")
        elif self.changes >= LAST_GLOWING_TEXT and riflemen:
            self.shoot_or_near(screen, riflemen[0], "rifleman")
        elif not self.support and self.changes >= 3:
            self.do("open the support menu", screen.at(0.4, 0.075))
        elif screen.exit_ring() is not None and not self.map_closed:
            self.map_opened = True
            self.do("open the map", screen.at(0.5, 0.075))
        elif screen.exit_ring() is not None:
            self.do("the exit", screen.exit_ring())
        else:
            # Up the road a little: the next thing to do comes into view.
            self.do("walk on", (screen.squad[0], screen.squad[1] - 110))

    def play(self):
        """Until the level after it is loaded."""
        pixels = shot(self.window, "training")
        text = Screen(pixels).instruction()
        began = changed = time.time()
        while scenes()[-1] == "Training":
            if time.time() - began > TRAINING_SECONDS or time.time() - changed > STALL_SECONDS:
                fail("the first level stands after %d texts (last.png); clicks: %s" % (self.changes, self.actions))
            self.act(Screen(pixels))
            time.sleep(2.5)
            if scenes()[-1] != "Training":
                break
            pixels = shot(self.window)
            screen = Screen(pixels)
            if screen.popup_ok() is not None or screen.menu_open() or screen.dimmed():
                continue
            now = screen.instruction()
            if numpy.count_nonzero(now ^ text) > 150:
                # A new text is being typed; its look once the letters stand still.
                for _ in range(10):
                    time.sleep(1.0)
                    pixels = shot(self.window)
                    later = Screen(pixels).instruction()
                    if numpy.count_nonzero(later ^ now) < 20:
                        break
                    now = later
                text = now
                self.changes += 1
                changed = time.time()
                shot(self.window, "text-%02d" % self.changes)


def patches(pixels, low, high, least):
    """The patches of a colour on the whole frame, largest first."""
    return sorted(blobs(colour(pixels, low, high), least), key=lambda b: -b[2])


def press(window, name, find, why):
    """A picture of the screen as NAME, then a click on what FIND finds on it; fails with WHY."""
    pixels = shot(window, name)
    at = find(pixels)
    if at is None:
        fail("%s (%s.png)" % (why, name))
    click(window, at[:2])
    return pixels


def leave_button(pixels):
    """The barracks' brown Leave button (bottom left)."""
    h, w = pixels.shape[:2]
    found = [b for b in patches(pixels, (80, 60, 40), (100, 80, 60), 800) if b[0] < w / 2 and b[1] > h * 0.7]
    return found[0] if found else None


def start_button(pixels):
    """The barracks' orange Start button (bottom right)."""
    h, w = pixels.shape[:2]
    found = [b for b in blobs(orange(pixels), 800) if b[0] > w / 2 and b[1] > h * 0.7]
    return found[0] if found else None


def first_tile(pixels):
    """The level list's first tile: the green one (the others locked and grey), top left."""
    found = patches(pixels, (48, 95, 40), (68, 115, 60), 800)
    return min(found, key=lambda b: b[0] + b[1]) if found else None


def close_popup(window, name):
    """The information pop-up over a screen, if one is open: its orange OK."""
    pixels = shot(window, name)
    ok = Screen(pixels).popup_ok()
    if ok is not None:
        click(window, ok[:2])
        time.sleep(1.5)


def wait_scene(name, why, seconds=90):
    wait_until(lambda: scenes()[-1] == name, seconds, why)
    time.sleep(2.5)  # the screen slides in and stands


# ctest's timeout ends the test with SIGTERM: the player and the display go with it.
signal.signal(signal.SIGTERM, lambda number, frame: sys.exit("FAILED: ended from outside"))
shutil.rmtree(work, ignore_errors=True)
os.makedirs(home)
xvfb, display = window_display.start_xvfb()
if xvfb is None:
    fail("Xvfb did not start")
env = dict(os.environ, DISPLAY=display, KORVA_HOME=home, SDL_AUDIODRIVER="dummy")
env.pop("WAYLAND_DISPLAY", None)
try:
    window = start("first")
    time.sleep(2)
    pixels = shot(window, "first-title")
    at = play_button(pixels)
    if at is None:
        fail("no Play button on the title (first-title.png)")
    levels, tutorial = (at[0] - 82, at[1] + 54), (at[0] + 82, at[1] + 54)
    if not greyed(pixels, levels) or not greyed(pixels, tutorial):
        fail("a first launch has the campaign buttons greyed (first-title.png)")
    click(window, at)
    wait_until(lambda: "Training" in scenes(), 120, "the scripted first level after Play")
    time.sleep(6)  # the squad comes and the first instruction is typed
    training = Training(window)
    training.play()
    actions = training.actions
    print("the first level by %d clicks, %d texts" % (len(actions), training.changes))
    wait_until(lambda: scenes()[-1] != "Loading", 60, "the scene after the first level")
    if scenes()[-1] != "StoryOpening":
        fail("after the first level came %s" % scenes()[-1])
    # A tap after the story's first second leaves it.
    time.sleep(1.2)
    shot(window, "story")
    if scenes()[-1] == "StoryOpening":
        click(window, (480, 320))
    wait_scene("Barracks", "the barracks after the story")
    close_popup(window, "barracks")
    # Back to the title, where the campaign is open now: the level list, its first level, the
    # barracks and the first mission.
    press(window, "barracks-leave", leave_button, "no Leave button in the barracks")
    wait_scene("Title", "the title after the barracks")
    pixels = shot(window, "campaign-title")
    at = play_button(pixels)
    levels = (at[0] - 82, at[1] + 54)
    if greyed(pixels, levels) or greyed(pixels, (at[0] + 82, at[1] + 54)):
        fail("the campaign buttons are still greyed after the first level (campaign-title.png)")
    click(window, levels)
    wait_scene("LevelList", "the level list")
    press(window, "levellist", first_tile, "no first level on the level list")
    wait_scene("Barracks", "the barracks before the first mission")
    close_popup(window, "mission-barracks")
    press(window, "mission-barracks-start", start_button, "no Start button in the barracks")
    wait_scene("Mission01", "the first mission")
    time.sleep(3)
    shot(window, "mission")
    if not window_display.close_window(display, window):
        fail("the display could not be opened to close the window")
    try:
        status = game.wait(60)
    except subprocess.TimeoutExpired:
        fail("the player did not quit when its window was closed")
    if status != 0:
        fail("the player quit with status %d" % status)

    window = start("second")
    time.sleep(2)
    pixels = shot(window, "second-title")
    at = play_button(pixels)
    if at is None:
        fail("the title did not come back (second-title.png)")
    levels, tutorial = (at[0] - 82, at[1] + 54), (at[0] + 82, at[1] + 54)
    if greyed(pixels, levels) or greyed(pixels, tutorial):
        fail("the first level's end was not kept: the campaign buttons are greyed (second-title.png)")
    # The title has no back control: the window's Escape leaves it as it is.
    loaded = len(scenes())
    subprocess.run(["xdotool", "key", "Escape"], env=env, check=True)
    time.sleep(3)
    if len(scenes()) != loaded or game.poll() is not None:
        fail("Escape on the title did something")
    click(window, levels)
    wait_scene("LevelList", "the level list on starting again")
    if first_tile(shot(window, "second-levellist")) is None:
        fail("the level list has no first level open on starting again (second-levellist.png)")
    window_display.close_window(display, window)
    game.wait(60)
    print("the first hour in the window: title, the first level by %d clicks, the story, barracks, title, "
          "level list, barracks, the first mission; closed, and the campaign open on starting again" % len(actions))
finally:
    if game is not None and game.poll() is None:
        game.kill()
    xvfb.kill()

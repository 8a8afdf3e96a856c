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
  just past the third marker) and the unlit targets until the glowing ones are down; no walk
  goes through a shut gate's bright red bars (the gate opens with its step);
- the opening story, which a click leaves for the barracks (its welcome pop-up closed), the
  barracks' Leave to the title, whose campaign buttons are lit now, its Levels, the level
  list's first tile (the green one), the barracks' Start, and the first mission;
- the first mission, won the way the campaign's attack taps win it: a click on the target
  nearest the squad, a rifleman's red coat or the post's light grey gun, while one shows (a lost
  try is played again from the barracks, up to five tries); with nothing left to shoot, a look
  at the map (the HUD's bottom left button: the squad's green
  dot and the extraction's cyan flag) gives the way, and the squad walks that way until the
  green zone shows and is clicked; the results show the won star, their Continue leads to the
  barracks of the next level.
Every click is held down a moment as a person's is, and a screen is looked at once it stands
still (or its control shows), not after a fixed wait. Then the window is closed as a person
closes it (the player quits with status 0), and `scripts/play` starts again on the same home:
the title has both campaign buttons lit (the first level's end was kept), Escape on it, with no
back control there, does nothing, and its Levels shows the level list with the second level
open and the first level's tile with its won star. The player's log is read only for which
scene is loaded.

Screenshots (in WORK): first-title.png, training.png, support-N.png (the
support menu after the Nth tap on its quick button), text-NN.png (each new instruction once it
is typed, NN counting them), story.png, barracks.png, barracks-leave.png, campaign-title.png,
levellist.png, mission-barracks.png, mission-barracks-start.png, mission.png (the first
mission's squad come), mission-map.png (the map looked at for the way to the zone),
mission-won.png (the mission's last look before the results), mission-lost-N.png and
mission-barracks-again.png (a lost try's last look and the barracks it leads back to), results.png,
next-barracks.png, second-title.png, second-levellist.png; last.png is the latest look during the first level and
mission-last.png during the mission.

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
STALL_SECONDS = 150  # a step that lasts this long is stuck (room for two looks back)
# The guide reads a real-time level from pixels on a shared machine and now and then loses its way
# in it (a marker walked past before it was lit, under the text): a stalled first level is played
# again from the start, as a person would, on a new save (up to three tries in all).
TRAINING_TRIES = 3
MISSION_TRIES = 5  # a lost first mission is played again from the barracks, as a person would
MISSION_SECONDS = 300  # for the first mission on real time (about a minute and a half at ease)
HOLD_SECONDS = 0.12  # how long a click is held down


class Stalled(Exception):
    """The guide found no way on in the first level."""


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
    """A click as a person's finger or mouse gives it: pressed, held a moment, let go (a press and
    release in one go may both fall into one frame of a loaded machine, and the game sees no tap)."""
    x, y, _, _ = geometry(window)
    subprocess.run(["xdotool", "mousemove", str(x + int(at[0])), str(y + int(at[1])), "mousedown", "1"], env=env,
                   check=True)
    time.sleep(HOLD_SECONDS)
    subprocess.run(["xdotool", "mouseup", "1"], env=env, check=True)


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


def tall_blobs(mask, least):
    """The mask's patches of at least LEAST pixels as (x, y, size, height), x and y their middles."""
    labels, _ = ndimage.label(mask)
    found = []
    for index, (ys, xs) in enumerate(ndimage.find_objects(labels)):
        size = int((labels[ys, xs] == index + 1).sum())
        if size >= least:
            found.append(((xs.start + xs.stop) // 2, (ys.start + ys.stop) // 2, size, ys.stop - ys.start))
    return found


# The game's frames are of 5-6-5 colours when copied into the window and of 8 bits a channel when
# drawn straight into it: the first round each channel on its own, red and blue to steps of about
# 8, green of 4. A range of colours reaches that far beyond its ends, so that it finds the same
# things at either depth.
ROUNDING = numpy.array((4, 2, 4))


def colour(pixels, low, high):
    return numpy.all((pixels >= numpy.subtract(low, ROUNDING)) & (pixels <= numpy.add(high, ROUNDING)), axis=2)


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
        # Not the see-through disc of an open zone, which has the shirts' green inside its bright rim.
        rim = bright_green(self)
        if rim.sum() > 150:
            ys, xs = numpy.nonzero(rim)
            shirts = [b for b in shirts if not (xs.min() <= b[0] <= xs.max() and ys.min() <= b[1] <= ys.max())]
        self.shirts = shirts
        # The soldiers' whole figures, helmet to boots, about their shirts: their trousers are of
        # the exit ring's green and their helmets' badges of a glow's white.
        self.figures = numpy.zeros((self.h, self.w), bool)
        for x, y, _ in shirts:
            self.figures[max(0, y - 40):y + 55, max(0, x - 25):x + 25] = True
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

    def glows_beside(self):
        """White glows beside, behind or under the squad, down to the text box's top edge (a marker
        walked past lies there), the soldiers' own white left out, nearest first."""
        area = self.area.copy()
        area[int(self.h * 0.68):int(self.h * 0.7), int(self.w * 0.27):int(self.w * 0.73)] = True
        found = blobs((self.pixels.min(axis=2) > 225) & area & ~self.figures, 60)
        return self.nearest(b for b in found if self.distance(b) <= 70 or
                            self.distance(b) < 450 and b[1] >= self.squad[1] - 20)

    def riflemen(self, standing=False):
        """The riflemen's red coats, lit and shaded (darker than the gates' red), nearest first; not
        the thin red of a health bar nor a banner's. STANDING: only those whose whole red figure,
        coat and trousers, stands taller than wide by half (a fallen one lies a while before its
        body goes, and the first level's item is a small red block)."""
        r, g = self.pixels[..., 0], self.pixels[..., 1]
        mask = self.mask((110, 20, 8), (240, 82, 60)) & (r - g > 80)
        labels, _ = ndimage.label(mask)
        # Nor the shaded ends and edges of a gate's bars, which touch their bright red.
        bars = ndimage.binary_dilation(self.gate_bars(), iterations=3)
        touching = set(numpy.unique(labels[bars & (labels > 0)]))
        figures, _ = ndimage.label(ndimage.binary_dilation(mask, iterations=3))
        boxes = ndimage.find_objects(figures)
        found = []
        for index, (ys, xs) in enumerate(ndimage.find_objects(labels)):
            part = labels[ys, xs] == index + 1
            size, height = int(part.sum()), ys.stop - ys.start
            if index + 1 in touching or size < 12 or height < 8 or size >= 1500:
                continue
            if standing:
                figure = figures[ys, xs][part][0]
                fy, fx = boxes[figure - 1]
                whole = int((mask[fy, fx] & (figures[fy, fx] == figure)).sum())
                if fy.stop - fy.start < 1.5 * (fx.stop - fx.start) or fx.stop - fx.start < 6 or whole < 60:
                    continue
            found.append(((xs.start + xs.stop) // 2, (ys.start + ys.stop) // 2, size, height))
        return self.nearest(found)

    def gate_bars(self):
        """The gates' bright red bars, shut or swung open: wide patches (a rifleman's lit coat has
        only small spots of that red)."""
        gates = colour(self.pixels, (235, 20, 5), (255, 75, 50))
        gates[:int(self.h * 0.19)] = False  # the HUD's money line flashes red on a change
        bars = numpy.zeros_like(gates)
        labels, _ = ndimage.label(gates)
        for index, (ys, xs) in enumerate(ndimage.find_objects(labels)):
            part = labels[ys, xs] == index + 1
            if part.sum() >= 150 and xs.stop - xs.start >= 1.5 * (ys.stop - ys.start):
                bars[ys, xs] |= part
        return bars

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
        """The exit's green ring: its see-through disc, or its bright rim and flag."""
        mask = self.mask((60, 140, 50), (120, 200, 110)) & (self.green() > 45) & ~self.figures
        found = blobs(mask, 300)
        if found:
            return max(found, key=lambda b: b[2])
        rim = bright_green(self)
        return centre(rim) if rim.sum() > 150 else None

    def instruction(self):
        """The white letters of the instruction's first line on its backdrop at the screen's bottom."""
        band = self.pixels[int(self.h * 0.715):int(self.h * 0.77), int(self.w * 0.3):int(self.w * 0.7)]
        return band.min(axis=2) > 215

    def popup_ok(self):
        """The information pop-up's orange OK in the middle of the screen, when one is open."""
        middle = numpy.zeros((self.h, self.w), bool)
        middle[int(self.h * 0.3):int(self.h * 0.85), int(self.w * 0.3):int(self.w * 0.7)] = True
        # On the pop-up's dark panel (a near rifleman's lit coat is of the same orange).
        found = [b for b in blobs(orange(self.pixels) & middle, 300)
                 if colour(self.pixels[max(0, b[1] - 60):max(0, b[1] - 40), max(0, b[0] - 60):b[0] + 60],
                           (12, 20, 30), (50, 60, 75)).mean() > 0.6]
        return found[0] if found else None

    def menu_open(self):
        """The support menu's dark panel over the middle of the view."""
        box = self.pixels[int(self.h * 0.25):int(self.h * 0.75), int(self.w * 0.5):int(self.w * 0.75)]
        return colour(box, (15, 25, 35), (40, 50, 65)).mean() > 0.6

    def gate_between(self, at):
        """Whether a shut gate lies across the way from the squad to AT: its two bright red bars
        meet in one wide bar, and its beams reach far to both sides (an open gate's bars stand
        apart, swung aside; the squad's own place is left out)."""
        gates = colour(self.pixels, (235, 20, 5), (255, 75, 50))
        gates[:int(self.h * 0.19)] = False  # the HUD's money line flashes red on a change
        shut = numpy.zeros_like(gates)
        labels, _ = ndimage.label(gates)
        for ys, xs in ndimage.find_objects(labels):
            width, height = xs.stop - xs.start, ys.stop - ys.start
            if width >= 70 and height * 2 < width:
                shut[max(0, ys.start - 4):ys.stop + 4, max(0, xs.start - 300):xs.stop + 300] = True
        (x0, y0), (x1, y1) = self.squad, at[:2]
        for step in range(1, 41):
            x, y = int(x0 + (x1 - x0) * step / 40), int(y0 + (y1 - y0) * step / 40)
            if (x - x0) ** 2 + (y - y0) ** 2 < 60 ** 2:
                continue  # a gate the squad stands in is open
            if shut[max(0, y - 3):y + 4, max(0, x - 3):x + 4].any():
                return True
        return False

    def back(self):
        """A step back down the way: straight below the squad while that lies clear of the text box
        by a good step, else slanting to the nearer side of the box (a tap on the box is the HUD's,
        and the view, which follows the squad with the way ahead in sight, holds the squad just
        above the box)."""
        x, y = self.squad
        if y + 60 <= self.h * 0.66:
            return (x, min(y + 150, self.h * 0.66))
        side = self.w * 0.25 if x < self.w / 2 else self.w * 0.75
        return (side, min(y + 150, self.h * 0.85))

    def flashing(self):
        """The red flash round the view's edges that a hit on the squad gives: its red is no coat."""
        edges = numpy.concatenate([self.pixels[:, :self.w // 25], self.pixels[:, -(self.w // 25):]], axis=1)
        return (edges[..., 0] - edges[..., 1]).mean() > 0

    def map_open(self):
        """The briefing's panel beside its map: the view's right middle wholly the panel's navy, its
        left the map's picture (where the support menu has its icons on the same navy)."""
        box = self.pixels[int(self.h * 0.3):int(self.h * 0.7), int(self.w * 0.5):int(self.w * 0.68)]
        picture = self.pixels[int(self.h * 0.25):int(self.h * 0.75), int(self.w * 0.13):int(self.w * 0.47)]
        return (colour(box, (15, 25, 35), (40, 50, 65)).mean() > 0.95 and
                colour(picture, (15, 25, 35), (40, 50, 65)).mean() < 0.3)

    def dimmed(self):
        """The briefing's dimming over the battle: the whole view dark."""
        return self.pixels[int(self.h * 0.2):int(self.h * 0.8)].mean() < 45


# The targets of the first groups glow; after the text that follows the glowing riflemen (the
# eighth change of the text) the bunker and the dump are shot as they are. Before, a shot at one
# of them would send the squad on past the glowing ones.
LAST_GLOWING_TEXT = 8
# The text that gives the reward and asks for a support (the menu opened before it has nothing
# to buy yet, and the level waits for a support bought after it).
SUPPORT_TEXT = 4
# The text while the bonus waits (the exit's rim later is of the same green).
BONUS_TEXT = 5
# The text that comes with the exit's ring (to be found on the map).
EXIT_TEXT = 12
# The texts while the glowing riflemen are fought (before the second gate opens).
RIFLEMEN_TEXTS = (6, 7)
# How far (in window pixels) a target may stand from the squad for a click on it to be a shot.
SHOT_REACH = 170
WALKS_BEFORE_LOOKING_BACK = 8  # walks on at one text that showed nothing new
SEARCH_CLICKS = 6  # the clicks of a search beside and behind the squad that follows them
STUCK_CLICKS = 6  # the same click this many times over with no new text is stuck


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
        self.search = (0, 0)  # the text of a search beside and behind the squad, and its clicks left
        self.map_opened = None  # the text at which the map was opened, and closed
        self.map_closed = None
        self.actions = []

    def do(self, what, at, screen=None):
        if screen is not None and screen.gate_between(at):
            # A walk never goes through a shut gate (its bars would not stop the squad): the gate
            # opens with the step, and what lies beyond waits until then.
            self.actions.append((self.changes, "hold before the gate (" + what + ")", (int(at[0]), int(at[1]))))
            return
        self.actions.append((self.changes, what, (int(at[0]), int(at[1]))))
        click(self.window, at)

    def shoot_or_near(self, screen, target, what, lower=0):
        if screen.distance(target) > SHOT_REACH:
            share = 1 - 0.7 * SHOT_REACH / screen.distance(target)
            self.do("walk toward " + what, (screen.squad[0] + (target[0] - screen.squad[0]) * share,
                                            screen.squad[1] + (target[1] - screen.squad[1]) * share), screen)
        else:
            self.do(what, (target[0], target[1] + lower))

    def repeated(self, count, alike):
        """Whether the last COUNT clicks came with no text between them and each is ALIKE(click,
        first of them)."""
        last = self.actions[-count:]
        return len(last) == count and all(a[0] == self.changes and alike(a, last[0]) for a in last)

    def stuck(self):
        """Whether the last clicks were one and the same, with no text between them: what they aim
        at does not answer (a post behind a wall the squad stands at), so the guide looks on."""
        return self.repeated(STUCK_CLICKS, lambda a, first: a[1] == first[1] and
                             abs(a[2][0] - first[2][0]) + abs(a[2][1] - first[2][1]) < 12)

    def act(self, screen):
        ok = screen.popup_ok()
        if ok is not None:
            self.do("pop-up OK", ok)
            return
        if screen.map_open():
            # The briefing's close button: below the map's right half.
            if self.map_opened is not None:
                self.map_closed = self.map_opened
            self.do("close the map", screen.at(0.6, 0.8))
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
            if self.map_opened is not None:
                self.map_closed = self.map_opened
            self.do("close the map", screen.at(0.6, 0.8))
            return
        # Once the exit shows there is no marker left: the white of the exit's pole is no glow. The
        # exit's ring in view near the end counts too, as a text that came and went between two
        # looks on a loaded machine is not counted.
        exit_near = self.changes >= EXIT_TEXT or (self.changes >= EXIT_TEXT - 2 and screen.exit_ring() is not None)
        glows, riflemen = screen.glows() if not exit_near else [], screen.riflemen(standing=True)
        near = [t for t in riflemen + screen.crates() + screen.bunkers() if screen.distance(t) <= SHOT_REACH]
        open_riflemen = [t for t in riflemen if not screen.gate_between(t)]
        if self.support and self.changes <= BONUS_TEXT and screen.bonus():
            self.do("the bonus", screen.bonus()[0], screen)
        elif self.support and self.changes == SUPPORT_TEXT and not self.stuck_looking("look for the bonus"):
            # The support is ordered and the bonus it waits for is out of sight: walked past on the
            # way to the third marker, it lies behind the squad (under the text box).
            self.do("look for the bonus", screen.back(), screen)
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
                self.do("marker", at, screen)
        elif self.changes >= LAST_GLOWING_TEXT and near:
            self.shoot_or_near(screen, screen.nearest(near)[0], "target")
        elif self.changes >= LAST_GLOWING_TEXT and riflemen:
            self.shoot_or_near(screen, riflemen[0], "rifleman")
        elif self.changes >= RIFLEMEN_TEXTS[0] and (open_riflemen or near) and not self.stuck():
            # A target once no glow shows (a rifleman of the glowing group whose glow is out of
            # sight, or an unlit one when a text change was missed): the riflemen this side of the
            # gates first, as they are what the texts ask for and they shoot back; then whatever
            # else is within reach, shot where it stands.
            if open_riflemen:
                self.shoot_or_near(screen, screen.nearest(open_riflemen)[0], "rifleman")
            else:
                self.do("target", screen.nearest(near)[0])
        elif not self.support and self.changes >= SUPPORT_TEXT:
            self.do("open the support menu", screen.at(0.4, 0.075))
        elif exit_near and screen.exit_ring() is not None and (self.map_closed is None or
                                                               self.map_closed < min(self.changes, EXIT_TEXT)):
            # The map counts only while its text asks for it: looked at earlier (the ring came in
            # view before that text was seen), it is looked at again once the text came.
            self.map_opened = self.changes
            self.do("open the map", screen.at(0.5, 0.075))
        elif exit_near and screen.exit_ring() is not None:
            self.do("the exit", screen.exit_ring(), screen)
        elif screen.gate_between((screen.squad[0], screen.squad[1] - 110)):
            # Up against a shut gate: the marker that opens it lies at the squad's feet, its glow
            # too near to be told from the squad's own white further off.
            near = [b for b in blobs((screen.pixels.min(axis=2) > 225) & screen.area, 150)
                    if not screen.gate_between((b[0], b[1] + 10))]
            if near and self.repeated(3, lambda a, first: a[1] == "marker by the gate"):
                # Standing on a marker lit while the squad stood on it shows nothing new: it counts
                # a soldier who walks into it, so a step off it and back.
                self.do("step off the marker", screen.back(), screen)
            elif near:
                self.do("marker by the gate", (screen.nearest(near)[0][0], screen.nearest(near)[0][1] + 10))
            else:
                # Nothing ahead this side of the gate: back down the way, where what is left to
                # shoot comes into view again.
                self.do("look back", screen.back(), screen)
        elif self.searching():
            # Walks on that showed nothing new: the squad pressed against a shut gate it stands too
            # near to see as shut, with the marker that opens it beside or behind it (walked past,
            # maybe before it was lit: then it lies at the squad's feet, below them on the screen).
            # A glow there not tried at this text is walked to; else back down the way, from the
            # second time on slanting to one side and then the other below the text (the view
            # follows the squad, so a step straight back, held above the text, may show no more of
            # what lies behind it; slanting at once sent the squad on past a marker not yet lit).
            # A glow is tried up to three times at a text; one the squad stands at after a try was
            # lit while the squad stood on it, and counts a soldier who walks into it: a step off
            # it first.
            tried = [a[2] for a in self.actions if a[0] == self.changes and a[1] == "marker beside"]
            beside = [b for b in screen.glows_beside() if b[2] >= 100 and not screen.gate_between(b)
                      and sum(1 for t in tried if abs(b[0] - t[0]) + abs(b[1] - t[1]) <= 60) < 3]
            looks = sum(1 for a in self.actions if a[0] == self.changes and a[1] == "look back")
            last = self.actions[-1] if self.actions else None
            if beside and screen.distance(beside[0]) <= 70 and last is not None and last[1] == "marker beside":
                self.do("step off the marker", screen.back(), screen)
            elif beside:
                self.do("marker beside", beside[0], screen)
            else:
                straight = screen.back()
                sides = [screen.at(0.2, 0.8), screen.at(0.8, 0.8)]
                if screen.squad[0] > screen.w / 2:
                    sides.reverse()
                ways = [w for w in sides[looks % 2:] + sides[:looks % 2] if not screen.gate_between(w)]
                self.do("look back", straight if looks == 0 or not ways else ways[0], screen)
        else:
            # Up the road a little: the next thing to do comes into view.
            self.do("walk on", (screen.squad[0], screen.squad[1] - 110), screen)

    def stuck_looking(self, what):
        """Whether the guide has looked for something this often at this text with no sight of it."""
        return sum(1 for a in self.actions if a[0] == self.changes and a[1] == what) >= STUCK_CLICKS

    def searching(self):
        """Whether the walks on showed nothing new at this text: then the next few clicks look beside
        and behind the squad (a marker tried and stepped off, or a look back, shows more each)."""
        if self.repeated(WALKS_BEFORE_LOOKING_BACK, lambda a, first: a[1] == "walk on"):
            self.search = (self.changes, SEARCH_CLICKS)
        if self.search[0] != self.changes or self.search[1] == 0:
            return False
        self.search = (self.changes, self.search[1] - 1)
        return True

    def play(self):
        """Until the level after it is loaded."""
        pixels = shot(self.window, "training")
        text = Screen(pixels).instruction()
        began = changed = time.time()
        while scenes()[-1] == "Training":
            if time.time() - began > TRAINING_SECONDS or time.time() - changed > STALL_SECONDS:
                raise Stalled("the first level stands after %d texts (last.png); clicks: %s" % (self.changes, self.actions))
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


def bright_green(screen):
    """The bright green of an open zone's rim and flag (and of the first level's bonus)."""
    p = screen.pixels
    return screen.area & (p[..., 1] > 200) & (p[..., 1] - p[..., 0] > 90) & (p[..., 1] - p[..., 2] > 90)


class Mission:
    """The first mission played as a person plays it by the window's pixels, the way the campaign's
    attack taps win it: while a rifleman's red coat or the post's light grey gun shows, a click on
    the one nearest the squad (the squad fires a burst at it from where it stands); with nothing
    left to shoot, a click into the green extraction zone when it is in view,
    else a look at the map (the squad's green dot and the zone's cyan flag on it) and a walk that
    way. An information pop-up is closed by its OK."""

    def __init__(self, window):
        self.window = window
        self.actions = []
        self.quiet = 0
        self.nest_taps = 0
        self.heading = None
        self.seen = []
        self.moving = 0

    def do(self, what, at):
        self.actions.append((what, (int(at[0]), int(at[1]))))
        click(self.window, at)

    @staticmethod
    def nests(screen):
        """The post's machine gun: its grey box by the tan sandbags (not the grey badges over the
        soldiers' heads; a wrecked gun is dark)."""
        p = screen.pixels
        grey = screen.mask((88, 88, 88), (228, 222, 228)) & (p.max(axis=2) - p.min(axis=2) < 28)
        bags = screen.mask((225, 180, 110), (255, 225, 165))
        found = []
        for b in blobs(grey, 150):
            x, y = b[0], b[1]
            if any(abs(x - s[0]) < 20 and 5 < s[1] - y < 50 for s in screen.shirts):
                continue
            if bags[max(0, y - 50):y + 50, max(0, x - 50):x + 50].sum() > 40:
                found.append(b)
        return screen.nearest(found)

    @staticmethod
    def zone(screen):
        """The open extraction zone's bright green rim and flag: their middle."""
        mask = bright_green(screen)
        return centre(mask) if mask.sum() > 150 else None

    def read_map(self):
        """Opens the map (the HUD's bottom left button), takes the way from the squad's green dot to
        the zone's cyan flag, and closes it again (its Close below the map's right half)."""
        screen = Screen(shot(self.window))
        self.do("open the map", screen.at(0.04, 0.94))
        wait_until(lambda: Screen(shot(self.window)).map_open(), 20, "the map in the first mission")
        pixels = shot(self.window, "mission-map")
        # The map's picture left of its panel (the legend beside it has a green dot and a cyan flag
        # of its own); the squad is its largest green dot.
        h, w = pixels.shape[:2]
        picture = numpy.zeros((h, w), bool)
        picture[int(h * 0.2):int(h * 0.8), :int(w * 0.5)] = True
        p = pixels
        dots = blobs((p[..., 1] > 240) & (p[..., 0] < 30) & (p[..., 2] < 30) & picture, 20)
        dot = max(dots, key=lambda b: b[2]) if dots else None
        flag = centre((p[..., 1] > 200) & (p[..., 2] > 200) & (p[..., 0] < 30) & picture)
        self.do("close the map", Screen(pixels).at(0.6, 0.8))
        wait_until(lambda: not Screen(shot(self.window)).map_open(), 20, "the map closed")
        if dot is None:
            fail("the map shows no squad (mission-map.png)")
        if flag is None:
            # No extraction yet: an enemy is left, out of sight; the map is looked at again after a
            # few more quiet looks (the squad shoots whoever comes meanwhile).
            self.quiet = 0
            return
        dx, dy = flag[0] - dot[0], flag[1] - dot[1]
        length = max(1.0, (dx * dx + dy * dy) ** 0.5)
        self.heading = (dx / length, dy / length)

    def play(self):
        """Until the results are loaded."""
        began = time.time()
        while scenes()[-1] == "Mission01":
            if time.time() - began > MISSION_SECONDS:
                fail("the first mission is not won (mission-last.png); clicks: %s" % self.actions)
            pixels = shot(self.window, "mission-last")
            screen = Screen(pixels)
            ok = screen.popup_ok()
            if ok is not None:
                self.do("pop-up OK", ok)
                time.sleep(1.0)
                continue
            if screen.map_open():
                self.do("close the briefing", screen.at(0.6, 0.8))
                time.sleep(1.0)
                continue
            if not screen.shirts or screen.flashing():
                # The squad is still coming or the mission is being decided; or a hit's red flash
                # lies over the view: the next look.
                time.sleep(0.3)
                continue
            # A rifleman who stands where the last look saw him: a click on one still walking could
            # land on the ground behind him by the time it comes, and walk the squad into the post.
            seen, self.seen = self.seen, screen.riflemen()
            riflemen = [r for r in self.seen if any(abs(r[0] - o[0]) < 8 and abs(r[1] - o[1]) < 8 for o in seen)]
            if self.seen and not riflemen and self.moving < 4:
                self.moving += 1  # (the view itself moves while the squad walks: at most a few looks)
                continue
            self.moving = 0
            riflemen = riflemen or self.seen
            nests = self.nests(screen) if self.nest_taps < 40 else []
            if self.seen:
                # While riflemen show, the post's gun is the grey box among them: grey by tan
                # elsewhere (a rock by dry ground) is no gun.
                nests = [n for n in nests if any(abs(n[0] - r[0]) + abs(n[1] - r[1]) < 220 for r in self.seen)]
            zone = self.zone(screen)
            # The nearest target first, rifleman or gun, as the campaign's attack taps take them: the
            # gun outranges the riflemen and, left for last, shoots the squad down while it fights them.
            targets = [("rifleman", r) for r in riflemen] + [("the post's gun", n) for n in nests]
            if targets:
                self.quiet = 0
                what, at = min(targets, key=lambda t: screen.distance(t[1]))
                if what != "rifleman":
                    self.nest_taps += 1
                self.do(what, at)
            elif zone is not None:
                self.do("the extraction zone", zone)
            else:
                self.quiet += 1
                if self.quiet >= 3 and self.heading is None:
                    self.read_map()
                elif self.heading is not None:
                    at = (screen.squad[0] + self.heading[0] * 220, screen.squad[1] + self.heading[1] * 220)
                    at = (min(max(at[0], screen.w * 0.12), screen.w * 0.88), min(max(at[1], screen.h * 0.22),
                                                                                 screen.h * 0.85))
                    self.do("toward the zone", at)
            time.sleep(1.5)


def stands(window, seconds=10):
    """Waits until the window's picture stands still (a screen slid in and settled): two looks half
    a second apart that differ in under a five-hundredth of their points. Returns the last look."""
    deadline = time.time() + seconds
    before = shot(window)
    while True:
        time.sleep(0.5)
        now = shot(window)
        if numpy.count_nonzero(numpy.abs(now - before).max(axis=2) > 24) < now.shape[0] * now.shape[1] / 500:
            return now
        if time.time() > deadline:
            return now
        before = now


def patches(pixels, low, high, least):
    """The patches of a colour on the whole frame, largest first."""
    return sorted(blobs(colour(pixels, low, high), least), key=lambda b: -b[2])


def press(window, name, find, why, seconds=20):
    """A picture of the screen as NAME, then a click on what FIND finds on it, looking again until it
    shows; fails with WHY."""
    deadline = time.time() + seconds
    while True:
        pixels = shot(window, name)
        at = find(pixels)
        if at is not None:
            break
        if time.time() > deadline:
            fail("%s (%s.png)" % (why, name))
        time.sleep(0.5)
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


def open_tiles(pixels):
    """The level list's open tiles (green; the locked ones grey), in reading order."""
    return sorted(patches(pixels, (48, 95, 40), (68, 115, 60), 800), key=lambda b: (b[1] // 40, b[0]))


def first_tile(pixels):
    """The level list's first tile: the green one top left."""
    found = open_tiles(pixels)
    return found[0] if found else None


def continue_button(pixels):
    """The results' orange Continue (right of the middle)."""
    h, w = pixels.shape[:2]
    found = [b for b in blobs(orange(pixels), 800) if b[0] > w / 2 and h * 0.3 < b[1] < h * 0.6]
    return found[0] if found else None


def level_box(pixels):
    """The barracks' box that names the level (top right)."""
    h, w = pixels.shape[:2]
    return pixels[int(h * 0.06):int(h * 0.2), int(w * 0.7):int(w * 0.9)]


def stars_lit(pixels, box):
    """The bright points of the stars inside BOX (x0, y0, x1, y1 as shares of the frame): a won
    mission's star is drawn light, the others dark."""
    h, w = pixels.shape[:2]
    part = pixels[int(h * box[1]):int(h * box[3]), int(w * box[0]):int(w * box[2])]
    return int(numpy.count_nonzero(part.max(axis=2) > 190))


def close_popup(window, name):
    """The information pop-up over a screen, if one is open: its orange OK."""
    pixels = shot(window, name)
    ok = Screen(pixels).popup_ok()
    if ok is not None:
        click(window, ok[:2])
        wait_until(lambda: Screen(shot(window)).popup_ok() is None, 20, "the pop-up closed by its OK (%s.png)" % name)
        stands(window)


def wait_scene(name, why, seconds=90):
    wait_until(lambda: scenes()[-1] == name, seconds, why)
    stands(window)  # the screen slides in and stands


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
    for attempt in range(1, TRAINING_TRIES + 1):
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
        # The squad comes, and the first instruction is typed and stands.
        wait_until(lambda: Screen(shot(window)).shirts, 60, "the squad in the first level")
        typed = [None, 0]

        def instruction_stands():
            """Three looks in a row (about a second) with the same letters."""
            now = Screen(shot(window)).instruction()
            before, typed[0] = typed[0], now
            same = now.sum() > 100 and before is not None and numpy.count_nonzero(now ^ before) < 20
            typed[1] = typed[1] + 1 if same else 0
            return typed[1] >= 3

        wait_until(instruction_stands, 30, "the first instruction")
        training = Training(window)
        try:
            training.play()
            break
        except Stalled as stalled:
            if attempt == TRAINING_TRIES:
                fail(str(stalled))
            shutil.copy(os.path.join(work, "last.png"), os.path.join(work, "last-try%d.png" % attempt))
            print("the guide lost its way in the first level (last-try%d.png): %s; played again from a new save"
                  % (attempt, stalled))
            game.kill()
            game.wait()
            shutil.rmtree(home)
            os.makedirs(home)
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
    first_box = level_box(press(window, "mission-barracks-start", start_button, "no Start button in the barracks"))
    # A person who loses the first mission plays it again from the barracks the results lead back
    # to: a few tries, each played from the window's pixels alone.
    for attempt in range(1, MISSION_TRIES + 1):
        wait_until(lambda: scenes()[-1] == "Mission01", 90, "the first mission")
        wait_until(lambda: Screen(shot(window, "mission")).shirts, 60, "the squad in the first mission (mission.png)")
        mission = Mission(window)
        mission.play()
        print("the first mission, try %d, by %d clicks: %s" % (attempt, len(mission.actions), mission.actions))
        wait_scene("Results", "the results after the first mission")
        pixels = shot(window, "results")
        # The results' three mission stars at the bottom: the first lit for the won mission.
        won = stars_lit(pixels, (0.4, 0.86, 0.6, 0.98)) >= 40
        if not won and attempt == MISSION_TRIES:
            fail("the results show no star won after %d tries (results.png)" % attempt)
        press(window, "results", continue_button, "no Continue on the results")
        if won:
            shutil.copy(os.path.join(work, "mission-last.png"), os.path.join(work, "mission-won.png"))
            break
        shutil.copy(os.path.join(work, "mission-last.png"), os.path.join(work, "mission-lost-%d.png" % attempt))
        wait_scene("Barracks", "the barracks after a lost mission")
        close_popup(window, "mission-barracks-again")
        press(window, "mission-barracks-again", start_button, "no Start button in the barracks after a loss")
    wait_scene("Barracks", "the barracks after the results")
    close_popup(window, "next-barracks")
    pixels = shot(window, "next-barracks")
    if start_button(pixels) is None:
        fail("the barracks after the results has no Start (next-barracks.png)")
    box = level_box(pixels)
    if numpy.count_nonzero(numpy.abs(box - first_box).max(axis=2) > 60) < 50:
        fail("the barracks after the win names the same level as before (next-barracks.png)")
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
    pixels = shot(window, "second-levellist")
    tiles = open_tiles(pixels)
    if len(tiles) < 2:
        fail("the level list has not the second level open on starting again (second-levellist.png)")
    # The first tile's stars along its bottom: the won mission's one lit.
    h, w = pixels.shape[:2]
    x, y = tiles[0][:2]
    if stars_lit(pixels, ((x - 40) / w, (y + 10) / h, (x + 40) / w, (y + 40) / h)) < 15:
        fail("the first level's won mission is not kept on its tile (second-levellist.png)")
    window_display.close_window(display, window)
    game.wait(60)
    print("the first hour in the window: title, the first level by %d clicks, the story, barracks, title, "
          "level list, barracks, the first mission won by %d clicks, its results, the next barracks; closed, "
          "and the second level open and the win kept on starting again" % (len(actions), len(mission.actions)))
finally:
    if game is not None and game.poll() is None:
        game.kill()
    xvfb.kill()

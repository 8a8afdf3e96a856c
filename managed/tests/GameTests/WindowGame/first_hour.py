#!/usr/bin/python3
"""A new player's first minutes in the window, by mouse, on an Xvfb display of its own.

`scripts/play` starts with a new, empty KORVA_HOME; every click is found on the window's own
pixels (ImageMagick's import of the display): the title's orange Play button, then in the
scripted first level the bright glow of the waypoint marker, twice, each click a real X pointer
event (xdotool) that walks the squad there; each marker reached changes the typed instruction at
the screen's bottom. Then the window is closed as a person closes it (the player quits with
status 0), and `scripts/play` starts again on the same home and the title comes back (where
Escape, with no back control on the screen, does nothing). The
player's log only says which scene is loaded. (The rest of the first hour, the level's later
steps, the campaign and a kept win, is played by taps in GameTests.Campaign.FirstLaunchTests
and by clicks the game's guide names in WholeGamePlaysInAWindow.)

Screenshots (in WORK): first-title.png, training.png, marker-1.png, marker-2.png,
second-title.png.

usage: first_hour.py WORK BUILD SOURCE
"""
import os
import shutil
import subprocess
import sys
import time

import numpy
from PIL import Image

work, build, source = sys.argv[1:4]
sys.path.insert(0, os.path.join(source, "tests", "support"))
import window_display  # noqa: E402

home = os.path.join(work, "home")
game = None
log_path = None


def fail(why):
    print("FAILED: " + why)
    if log_path and os.path.exists(log_path):
        with open(log_path, errors="replace") as f:
            print("\n".join(f.read().splitlines()[-30:]))
    if game is not None and game.poll() is None:
        game.kill()
    sys.exit(1)


def log_has(text):
    with open(log_path, errors="replace") as f:
        return text in f.read()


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
    wait_until(lambda: log_has('Loaded level 1 "Title"'), 240, "the title")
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


def shot(window, name):
    """The window's pixels as the display shows them, kept as WORK/NAME.png."""
    path = os.path.join(work, name + ".png")
    subprocess.run(["import", "-window", "root", path], env=env, check=True)
    x, y, w, h = geometry(window)
    with Image.open(path) as whole:
        picture = whole.convert("RGB").crop((x, y, x + w, y + h))
    picture.save(path)
    return numpy.asarray(picture).astype(int)


def click(window, at):
    x, y, _, _ = geometry(window)
    subprocess.run(["xdotool", "mousemove", str(x + at[0]), str(y + at[1]), "click", "1"], env=env, check=True)


def centre(mask):
    ys, xs = numpy.nonzero(mask)
    return (int(xs.mean()), int(ys.mean())) if len(xs) else None


def play_button(pixels):
    """The title's Play button: the one orange patch."""
    r, g, b = pixels[..., 0], pixels[..., 1], pixels[..., 2]
    mask = (r > 150) & (g > 60) & (g < 120) & (b < 60)
    return centre(mask) if mask.sum() > 200 else None


def marker_glow(pixels):
    """The lit waypoint marker: the brightest patch of near-white light in the play area (clear of
    the HUD's rows along the top and bottom and its corner buttons)."""
    h, w = pixels.shape[:2]
    mask = numpy.zeros((h, w), bool)
    area = pixels[int(h * 0.22):int(h * 0.72), int(w * 0.15):int(w * 0.85)]
    bright = (area.min(axis=2) > 225)
    mask[int(h * 0.22):int(h * 0.72), int(w * 0.15):int(w * 0.85)] = bright
    # Its middle: a click on the squad below it would be taken for the squad's own tap.
    return centre(mask) if mask.sum() > 20 else None


def instruction(pixels):
    """The white letters of the instruction's first line on its backdrop at the screen's bottom
    (the squad's olive and a reached marker's glow below it are no letters)."""
    h, w = pixels.shape[:2]
    return pixels[int(h * 0.725):int(h * 0.77), int(w * 0.3):int(w * 0.7)].min(axis=2) > 200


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
    click(window, at)
    wait_until(lambda: log_has('Loaded level 32 "Training"'), 120, "the scripted first level after Play")
    time.sleep(6)  # the squad comes and the first instruction is typed
    pixels = shot(window, "training")
    for marker in (1, 2):
        before = instruction(pixels)
        for attempt in range(6):
            at = marker_glow(pixels)
            if at is None:
                fail("no marker glow in training.png / marker-%d.png" % marker)
            click(window, at)
            time.sleep(8)
            pixels = shot(window, "marker-%d" % marker)
            if numpy.count_nonzero(instruction(pixels) ^ before) > 150:
                break
        else:
            fail("marker %d: the instruction never changed (marker-%d.png)" % (marker, marker))
    if not window_display.close_window(display, window):
        fail("the display could not be opened to close the window")
    try:
        status = game.wait(60)
    except subprocess.TimeoutExpired:
        fail("the player did not quit when its window was closed")
    if status != 0:
        fail("the player quit with status %d" % status)
    # Nothing is finished yet: the save folder holds what the game wrote on its way (it saves a
    # level's outcome at the level's end).
    saved = sorted(os.listdir(os.path.join(home, "Documents")))

    window = start("second")
    time.sleep(2)
    pixels = shot(window, "second-title")
    if play_button(pixels) is None:
        fail("the title did not come back (second-title.png)")
    # The title has no back control: the window's Escape leaves it as it is.
    with open(log_path, errors="replace") as f:
        loaded = f.read().count("Loaded level")
    subprocess.run(["xdotool", "key", "Escape"], env=env, check=True)
    time.sleep(3)
    with open(log_path, errors="replace") as f:
        if f.read().count("Loaded level") != loaded or game.poll() is not None:
            fail("Escape on the title did something")
    window_display.close_window(display, window)
    game.wait(60)
    print("first minutes in the window: title, Play, the first level's two markers, closed, started "
          "again on the same home (saves: %s)" % (", ".join(saved) or "none yet"))
finally:
    if game is not None and game.poll() is None:
        game.kill()
    xvfb.kill()

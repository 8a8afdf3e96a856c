#!/usr/bin/python3
"""korva-player --window on a tablet held upright (tablet-portrait.profile), on an Xvfb display of
its own: the game, locked to landscape, shows turned a quarter clockwise on the device's glass, so
the window has the glass's upright shape; a click where the title's Play button shows on the turned
glass starts the first level, and a click where Play would lie on an unturned screen does nothing.

usage: window_turned.py WORK PLAYER BUNDLE PROFILE SOURCE
"""
import os
import shutil
import subprocess
import sys
import time

work, player, bundle, profile, source = sys.argv[1:6]
sys.path.insert(0, os.path.join(source, "tests", "support"))
import window_display  # noqa: E402

# The title's Play button on the tablet's landscape screen of 1024 x 768 (the screen walk's
# rectangle, pixels from the bottom left): its middle.
SCREEN_WIDTH, SCREEN_HEIGHT = 1024, 768
PLAY = ((421 + 603) / 2, (254.1 + 319.2) / 2)

shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
xvfb, display = window_display.start_xvfb()
if xvfb is None:
    sys.exit("FAILED: Xvfb did not start")
env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", KORVA_HOME=os.path.join(work, "home"))
env.pop("WAYLAND_DISPLAY", None)
out_path = os.path.join(work, "player.out")
failures = []


def xdotool(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], env=env, capture_output=True, text=True).stdout


def output():
    return open(out_path, errors="replace").read()


def wait_for(text, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline and game.poll() is None:
        if text in output():
            return True
        time.sleep(0.1)
    return text in output()


def click(x, y):
    """A left click at a point of the window, held over a few frames as a finger's tap is."""
    xdotool("mousemove", "--window", window, int(x), int(y))
    xdotool("mousedown", 1)
    time.sleep(0.2)
    xdotool("mouseup", 1)


game = subprocess.Popen([player, "--window", "--bundle", bundle, "--profile", profile],
                        stdout=open(out_path, "w"), stderr=subprocess.STDOUT, env=env)
try:
    window = None
    deadline = time.time() + 60
    while window is None and time.time() < deadline and game.poll() is None:
        found = xdotool("search", "--name", "^Korva$").split()
        window = int(found[0]) if found else None
        time.sleep(0.05)
    if window is None:
        failures.append("no window named Korva")
    elif not wait_for('Loaded level 1 "Title"', 60):
        failures.append("the title never loaded:\n" + output()[-2000:])
    else:
        time.sleep(4)  # the title's buttons come in
        shape = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).split())
        width, height = int(shape["WIDTH"]), int(shape["HEIGHT"])
        if not height > width:
            failures.append("the window is %d x %d, not the upright glass" % (width, height))
        scale = width / SCREEN_HEIGHT  # the glass is the screen turned: as wide as the screen is high
        # Where Play would lie on an unturned screen (from the window's top left): nothing there.
        click(PLAY[0] * scale, (SCREEN_HEIGHT - PLAY[1]) * scale)
        if wait_for("Loaded level 32", 4):
            failures.append("a click where Play lies on an unturned screen started the first level")
        # On the glass turned a quarter clockwise the screen's point (x, y from the bottom left)
        # lies y from the glass's left and x from its top.
        click(PLAY[1] * scale, PLAY[0] * scale)
        if not wait_for("Loaded level 32", 30):
            failures.append("a click on the turned Play button did not start the first level:\n" + output()[-2000:])
        else:
            print("the window is %d x %d; the turned Play button took the click" % (width, height))
    if window is not None:
        window_display.close_window(display, window)
    try:
        game.wait(60)
    except subprocess.TimeoutExpired:
        game.kill()
        game.wait()
finally:
    if game.poll() is None:
        game.kill()
        game.wait()
    xvfb.terminate()
    xvfb.wait()
if failures:
    print("FAILED:\n" + "\n".join(failures))
    sys.exit(1)

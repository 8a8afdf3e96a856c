#!/usr/bin/python3
"""korva-player --window at its edges, on an Xvfb display of its own, where no sound device opens
(ALSA's default device is a card that is not there; no SDL_AUDIODRIVER is named):

- played for its frames: the window plays on silently, its log has no error or warning line
  (no failed audio start-up, no complaint of scripts' sounds) and it ends with status 0;
- closed at once, as a person closes it (WM_DELETE_WINDOW) the moment it shows: the app
  terminates through its terminate path with status 0, and its summary's wall time is no
  longer than the run took;
- resized, on the game's own bundle (its title draws every frame; the sample's second level has
  no camera, so nothing new is drawn once it is loaded): a window at the frame's size (the
  frames drawn straight into it) widened to twice its width keeps that width and shows the
  frames in its middle between black bars (copied into it now), and given the frame's size again
  shows them to its corners (drawn straight into it again), with no GL error;
- shown, on the game's own bundle: the window shows the frames exactly as they were made (the
  frames drawn straight into it are read back and put into it through memory shared with the X
  server): stopped while it plays, the window's picture is one of the last frames it captured,
  pixel for pixel.

usage: window_edges.py WORK PLAYER BUNDLE SOURCE GAME_BUNDLE
"""
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import time

work, player, bundle, source, game_bundle = sys.argv[1:6]
sys.path.insert(0, os.path.join(source, "tests", "support"))
import window_display  # noqa: E402

shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
alsa = os.path.join(work, "asound.conf")
with open(alsa, "w") as f:
    f.write("pcm.!default { type hw card 99 }\n")
# Wide enough for twice the bundle's 960 x 640 screen: its window opens at the frame's size.
xvfb, display = window_display.start_xvfb("2048x1024x24")
if xvfb is None:
    sys.exit("FAILED: Xvfb did not start")
env = dict(os.environ, DISPLAY=display, ALSA_CONFIG_PATH=alsa, KORVA_HOME=os.path.join(work, "home"))
env.pop("SDL_AUDIODRIVER", None)
env.pop("WAYLAND_DISPLAY", None)
failures = []


def play(name, extra, played=bundle):
    """Starts the player; (the process, its output file, its message log)."""
    out = os.path.join(work, name + ".out")
    messages = os.path.join(work, name + ".messages")
    game = subprocess.Popen([player, "--window", "--bundle", played, "--log-file", messages] + extra,
                            stdout=open(out, "w"), stderr=subprocess.STDOUT, env=env)
    return game, out, messages


def ended(name, game, out, started):
    try:
        status = game.wait(120)
    except subprocess.TimeoutExpired:
        game.kill()
        game.wait()
        failures.append("%s: the player did not end" % name)
        return None
    text = open(out, errors="replace").read()
    if status != 0:
        failures.append("%s: status %d\n%s" % (name, status, text[-3000:]))
    return text


def window_of(game):
    deadline = time.time() + 60
    while time.time() < deadline and game.poll() is None:
        found = subprocess.run(["xdotool", "search", "--name", "^Korva$"], env=env,
                               capture_output=True, text=True).stdout.split()
        if found:
            return int(found[0])
        time.sleep(0.01)
    return None


try:
    started = time.time()
    game, out, messages = play("silent", ["--frames", "120"])
    text = ended("silent", game, out, started)
    if text is not None:
        if "PlayerLoop: 120 frames" not in text:
            failures.append("silent: no 120 frames played:\n" + text[-2000:])
        serious = [l for l in open(messages, errors="replace").read().splitlines()
                   if l.split("\t")[0] in ("error", "assert", "warning", "exception")]
        if serious:
            failures.append("silent: the log has errors or warnings:\n  " + "\n  ".join(serious[:10]))

    started = time.time()
    game, out, messages = play("closed", [])
    window = window_of(game)
    if window is None:
        failures.append("closed: no window named Korva")
    elif not window_display.close_window(display, window):
        failures.append("closed: cannot open the display")
    text = ended("closed", game, out, started)
    took = time.time() - started
    if text is not None:
        if "-> applicationWillTerminate()" not in text:
            failures.append("closed: not through the terminate path:\n" + text[-2000:])
        summary = re.search(r"PlayerLoop: (\d+) frames, .* wall ([0-9.]+) s", text)
        if summary is None:
            failures.append("closed: no summary line")
        elif float(summary.group(2)) > took:
            failures.append("closed: %s frames in a wall time of %s s, but the run took %.1f s"
                            % (summary.group(1), summary.group(2), took))
        else:
            print("closed at once: %s frames, wall %s s of %.1f s" % (summary.group(1), summary.group(2), took))

    # The game keeps its saves two folders above its data: its bundle is linked into the home.
    os.makedirs(env["KORVA_HOME"], exist_ok=True)
    os.symlink(os.path.abspath(game_bundle), os.path.join(env["KORVA_HOME"], "Game.app"))
    game, out, messages = play("resized", [], os.path.join(env["KORVA_HOME"], "Game.app"))
    window = window_of(game)
    if window is None:
        failures.append("resized: no window named Korva")
    else:
        def looks(name, points):
            """The window's size and, on the screen as a person sees it, whether each point of it is
            black, after it settled."""
            time.sleep(3)
            geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)], env=env,
                                      capture_output=True, text=True).stdout
            left, top, width, height = [int(re.search(r"\b%s=(-?\d+)" % key, geometry).group(1))
                                        for key in ("X", "Y", "WIDTH", "HEIGHT")]
            picture = os.path.join(work, name + ".png")
            subprocess.run(["import", "-window", "root", picture], env=env, check=True)
            black = []
            for x, y in points:
                value = subprocess.run(["convert", picture, "-crop", "1x1+%d+%d" % (left + x, top + y),
                                        "-format", "%[fx:maxima.r*255]", "info:"], capture_output=True,
                                       text=True).stdout.strip()
                black.append(value != "" and float(value) < 8)
            return [width, height], black

        # At the display's left, where twice its width still fits on the display.
        subprocess.run(["xdotool", "windowmove", str(window), "0", "0"], env=env, check=True)
        (width, height), _ = looks("resized-size", [])
        corners = [(2, 2), (width - 3, height - 3)]
        _, black = looks("resized-first", corners)
        if any(black):
            failures.append("resized: the first window of %d x %d is black at its corners" % (width, height))
        subprocess.run(["xdotool", "windowsize", str(window), str(2 * width), str(height)], env=env,
                       check=True)
        # The frame's corners in the middle of the wide window, and the bars' outer edges.
        inside = [(width // 2 + 2, 2), (width // 2 + width - 3, height - 3)]
        bars = [(2, height // 2), (2 * width - 3, height // 2)]
        size, black = looks("resized-wide", inside + bars)
        if size != [2 * width, height] or any(black[:2]) or not all(black[2:]):
            failures.append("resized: widened, the window is %s (not %d x %d), black at the frame's corners "
                            "%s, at the bars %s" % (size, 2 * width, height, black[:2], black[2:]))
        subprocess.run(["xdotool", "windowsize", str(window), str(width), str(height)], env=env, check=True)
        size, black = looks("resized-back", corners)
        if size != [width, height] or any(black):
            failures.append("resized: given its size back, the window is %s, black at its corners %s"
                            % (size, black))
        window_display.close_window(display, window)
    text = ended("resized", game, out, time.time())
    if text is not None and "OpenGLES error" in text:
        failures.append("resized: GL errors:\n" + "\n".join(
            l for l in text.splitlines() if "OpenGLES error" in l)[:2000])

    frames = os.path.join(work, "shown-frames")
    game, out, messages = play("shown", ["--capture", frames, "--virtual-time", "--seed", "7"],
                               os.path.join(env["KORVA_HOME"], "Game.app"))
    window = window_of(game)
    if window is None:
        failures.append("shown: no window named Korva")
    else:
        # A frame is captured before it is put into the window: stopped, the window shows the last
        # frame captured or the one before it (the last file may be half written).
        time.sleep(6)
        game.send_signal(signal.SIGSTOP)
        time.sleep(1)
        shown = os.path.join(work, "shown.png")
        subprocess.run(["import", "-window", str(window), shown], env=env, check=True)
        game.send_signal(signal.SIGCONT)

        def pixels(path):
            return subprocess.run(["convert", path, "-alpha", "off", "-depth", "8", "ppm:-"],
                                  capture_output=True).stdout

        window_pixels = pixels(shown)
        last = sorted(glob.glob(os.path.join(frames, "frame-*.png")))[-3:]
        if len(last) < 3 or not window_pixels or not any(pixels(f) == window_pixels for f in last):
            failures.append("shown: the window's picture (%s) is none of the last frames captured: %s"
                            % (shown, [os.path.basename(f) for f in last]))
        window_display.close_window(display, window)
    ended("shown", game, out, time.time())
finally:
    xvfb.terminate()
    xvfb.wait()
if failures:
    print("FAILED:\n" + "\n".join(failures))
    sys.exit(1)
print("window edges: silent without a sound device, closed at once through the terminate path, "
      "a resized window shows the frames, the frames shown as they were made")

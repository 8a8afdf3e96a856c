#!/usr/bin/python3
"""korva-player --window at its edges, on an Xvfb display of its own, where no sound device opens
(ALSA's default device is a card that is not there; no SDL_AUDIODRIVER is named):

- played for its frames: the window plays on silently, its log has no error or warning line
  (no failed audio start-up, no complaint of scripts' sounds) and it ends with status 0;
- closed at once, as a person closes it (WM_DELETE_WINDOW) the moment it shows: the app
  terminates through its terminate path with status 0, and its summary's wall time is no
  longer than the run took.

usage: window_edges.py WORK PLAYER BUNDLE SOURCE
"""
import os
import re
import shutil
import subprocess
import sys
import time

work, player, bundle, source = sys.argv[1:5]
sys.path.insert(0, os.path.join(source, "tests", "support"))
import window_display  # noqa: E402

shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
alsa = os.path.join(work, "asound.conf")
with open(alsa, "w") as f:
    f.write("pcm.!default { type hw card 99 }\n")
xvfb, display = window_display.start_xvfb()
if xvfb is None:
    sys.exit("FAILED: Xvfb did not start")
env = dict(os.environ, DISPLAY=display, ALSA_CONFIG_PATH=alsa, KORVA_HOME=os.path.join(work, "home"))
env.pop("SDL_AUDIODRIVER", None)
env.pop("WAYLAND_DISPLAY", None)
failures = []


def play(name, extra):
    """Starts the player; (the process, its output file, its message log)."""
    out = os.path.join(work, name + ".out")
    messages = os.path.join(work, name + ".messages")
    game = subprocess.Popen([player, "--window", "--bundle", bundle, "--log-file", messages] + extra,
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
finally:
    xvfb.terminate()
    xvfb.wait()
if failures:
    print("FAILED:\n" + "\n".join(failures))
    sys.exit(1)
print("window edges: silent without a sound device, closed at once through the terminate path")

"""Checks the audio mix of a replay of the whole game (korva-player's --audio-wav, its frames at 60
a second) against the scenes and pauses its log names: no sample reaches full scale; music plays
through every menu screen (the title, the level list, the barracks, the results) and through the
mission while it runs; and while the game is paused the mix is silent, the music held at no
volume and every sound paused but the buttons' clicks.

  check_whole_game_audio.py MIX.wav PLAYER.log"""
import re
import sys
import wave

import numpy as np

FRAMES_PER_SECOND = 60.0
MENUS = ("Title", "LevelList", "Barracks", "Results")
# The quietest quarter second of a menu's music at its volume is about -43 dBFS, of the mission's
# at its fader's quiet volume about -51 dBFS; a scene without music is silent between its sounds.
MENU_FLOOR = 0.003
MISSION_FLOOR = 0.0015
# A paused stretch holds the clicks of the buttons that close it at most: nearly all of it is
# below -66 dBFS.
PAUSED_CEILING = 0.0005
WINDOW = 0.25


def fail(message):
    print("whole game audio: " + message)
    sys.exit(1)


def read_mix(path):
    with wave.open(path, "rb") as w:
        rate, channels = w.getframerate(), w.getnchannels()
        samples = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, channels)
    return rate, samples


def spans(log_path):
    """([(scene, first second, last second)], [(paused from, to)]) of the log's loads and pauses."""
    loads, pauses, paused_at = [], [], None
    for line in open(log_path, encoding="utf-8", errors="replace"):
        m = re.match(r'Loaded level \d+ "([^"]+)" at frame (\d+)', line)
        if m:
            loads.append((m.group(1), int(m.group(2)) / FRAMES_PER_SECOND))
        m = re.match(r"run: (paused|resumed) frame=(\d+)", line)
        if m:
            at = int(m.group(2)) / FRAMES_PER_SECOND
            if m.group(1) == "paused":
                paused_at = at
            elif paused_at is not None:
                pauses.append((paused_at, at))
                paused_at = None
    scenes = [(name, at, loads[i + 1][1] if i + 1 < len(loads) else None) for i, (name, at) in enumerate(loads)]
    return scenes, pauses


def rms_windows(mono, rate, start, end):
    """[(second, rms)] of the whole windows between start and end seconds."""
    out, at = [], start
    while at + WINDOW <= end:
        part = mono[int(at * rate):int((at + WINDOW) * rate)]
        out.append((at, float(np.sqrt(np.mean(part ** 2)))))
        at += WINDOW
    return out


def inside(at, pauses):
    return any(a - 0.5 <= at <= b + 1.0 for a, b in pauses)


def main(mix_path, log_path):
    rate, samples = read_mix(mix_path)
    if len(samples) == 0:
        fail("the mix is empty")
    top = int(np.max(np.abs(samples.astype(np.int32))))
    if top >= 32767:
        fail("a sample reaches full scale (%d)" % top)
    mono = samples.astype(float).mean(axis=1) / 32768.0
    length = len(mono) / float(rate)
    scenes, pauses = spans(log_path)
    if not pauses:
        fail("the log names no pause (the run probe's lines)")
    seen = set()
    for name, start, end in scenes:
        end = length if end is None else min(end, length)
        if name in MENUS:
            # From the screen's first second on (its music fading in) to its last frame.
            windows = rms_windows(mono, rate, start + 1.0, end - 0.05)
            quiet = [(at, v) for at, v in windows if v < MENU_FLOOR]
            if not windows or quiet:
                fail("no music in the %s at %.2f s: %s" % (name, start, ", ".join("%.2f s %.5f" % q for q in quiet)))
            seen.add(name)
            print("whole game audio: %s %.2f-%.2f s, quietest %.4f" % (name, start, end, min(v for _, v in windows)))
        elif name.startswith("Mission"):
            windows = [(at, v) for at, v in rms_windows(mono, rate, start + 1.0, end - 0.05) if not inside(at, pauses)]
            quiet = [(at, v) for at, v in windows if v < MISSION_FLOOR]
            if not windows or quiet:
                fail("no music in %s while it runs: %s" % (name, ", ".join("%.2f s %.5f" % q for q in quiet[:8])))
            seen.add(name)
            print("whole game audio: %s %.2f-%.2f s running, quietest %.4f over %d windows" % (
                name, start, end, min(v for _, v in windows), len(windows)))
    missing = set(MENUS) - seen
    if missing or not any(name.startswith("Mission") for name in seen):
        fail("the run shows no %s" % ", ".join(sorted(missing) or ["mission"]))
    for a, b in pauses:
        if b - a < 0.6:
            continue
        windows = rms_windows(mono, rate, a + 0.2, b - 0.2)
        loud = [(at, v) for at, v in windows if v >= PAUSED_CEILING]
        if len(loud) > 0.1 * len(windows):
            fail("the mix is not silent while paused at %.2f-%.2f s: %s" % (
                a, b, ", ".join("%.2f s %.5f" % q for q in loud[:8])))
        print("whole game audio: paused %.2f-%.2f s, %d of %d windows above the silence" % (a, b, len(loud),
                                                                                            len(windows)))
    print("whole game audio: peak %d of 32767" % top)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

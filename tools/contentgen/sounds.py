"""Synthesises the game's sounds from a text description.

  python3 tools/contentgen sounds DESCRIPTION OUT_DIR [NAME...]
      writes OUT_DIR/<name>.wav (or .ogg) for every sound of DESCRIPTION, or only those named

A description holds sounds ("#" starts a comment line), each a head line and its layers on the indented lines below it:

  sound NAME wav|ogg SECONDS PEAK_DB [rate=22050]
    noise  [color=white|pink|brown] [lowpass=HZ] [highpass=HZ] ...
    tone   HZ [to=HZ] [wave=sine|square|saw|triangle] [vibrato=HZ,CENTS] ...
    crackle [density=PER_SECOND] [lowpass=HZ] [highpass=HZ] ...
    notes  STEP_SECONDS "C4 E4 . G4 ..." [wave=...] [octave=N] ...
    drums  STEP_SECONDS "k.h.s.h." ...      (k kick, s snare, h hat, . rest)

Every layer also takes start=S (onset), attack=S (linear rise), hold=S (flat top), decay=S
(exponential fall's time constant; none: no fall), release=S (a linear fade over its last S
seconds), gain=DB (the layer's level before the mix is scaled), am=HZ,DEPTH (a tremolo), and
repeat=N every=S (the layer again N times, S apart: a machine gun's burst). The layers are summed
and the sum is scaled so that its largest sample sits at PEAK_DB below full scale: the level the
clip carries, which leaves the mix its headroom. Notes and drum steps are laid out from the
layer's start; a note's own envelope is the layer's attack, hold and decay.

Each sound's noise comes from a generator seeded by its name, so a build writes the same bytes
every time. WAV files are 16-bit mono; OGG files are encoded by oggenc from the same samples,
their stream's serial number taken from the sound's name (oggenc would draw a random one).
"""
import math
import os
import shlex
import subprocess
import sys
import tempfile
import wave
import zlib

import numpy as np

from .common import CONTENT_ROOT, fail

OGGENC = "/usr/bin/oggenc"
NOTE_NAMES = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
LAYER_KINDS = ("noise", "tone", "crackle", "notes", "drums")


class DescriptionError(Exception):
    pass


def description_lines(path):
    """(where, words, indented) for each line of a sound or music description that is neither blank
    nor a comment: its place for messages, its shell-like words and whether it is indented (a layer
    or voice of the head line above it)."""
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            where = "%s:%d" % (path, number)
            line = raw.rstrip()
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            try:
                words = shlex.split(line)
            except ValueError as e:
                raise DescriptionError("%s: %s" % (where, e))
            yield where, words, raw[0].isspace()


def parse(path):
    """[(name, format, seconds, peak_db, rate, [(kind, args, options)])] in file order."""
    sounds = []
    for where, words, indented in description_lines(path):
        if not indented:
            if words[0] != "sound" or len(words) < 5 or words[2] not in ("wav", "ogg"):
                raise DescriptionError(where + ": expected: sound NAME wav|ogg SECONDS PEAK_DB [rate=HZ]")
            options = options_of(words[5:], where)
            try:
                seconds, peak = float(words[3]), float(words[4])
                rate = int(options.pop("rate", "22050"))
            except ValueError:
                raise DescriptionError(where + ": seconds, peak and rate are numbers")
            if not 0 < seconds <= 600 or peak > 0 or rate not in (11025, 22050, 44100):
                raise DescriptionError(where + ": seconds in 0-600, peak at most 0 dB, rate 11025, 22050 or 44100")
            if options:
                raise DescriptionError(where + ": unknown setting " + ", ".join(sorted(options)))
            if any(s[0] == words[1] for s in sounds):
                raise DescriptionError(where + ": sound %s twice" % words[1])
            sounds.append((words[1], words[2], seconds, peak, rate, []))
        else:
            if not sounds:
                raise DescriptionError(where + ": a layer before any sound")
            if words[0] not in LAYER_KINDS:
                raise DescriptionError(where + ": unknown layer " + words[0])
            args = [w for w in words[1:] if "=" not in w]
            sounds[-1][5].append((words[0], args, options_of([w for w in words[1:] if "=" in w], where), where))
    for name, _, _, _, _, layers in sounds:
        if not layers:
            raise DescriptionError("%s: sound %s has no layers" % (path, name))
    return sounds


def options_of(words, where):
    options = {}
    for w in words:
        key, eq, value = w.partition("=")
        if not eq:
            raise DescriptionError(where + ": expected key=value, not " + w)
        options[key] = value
    return options


def number(options, key, default, where):
    try:
        return float(options.pop(key, default))
    except (TypeError, ValueError):
        raise DescriptionError("%s: %s is a number" % (where, key))


def pair(options, key, where):
    text = options.pop(key, None)
    if text is None:
        return None
    try:
        a, b = (float(v) for v in text.split(","))
    except ValueError:
        raise DescriptionError("%s: %s is two numbers a,b" % (where, key))
    return a, b


def shaped(noise, rate, lowpass, highpass, order=2):
    """The noise through Butterworth-like low and high pass magnitudes (zero phase, by FFT)."""
    if lowpass is None and highpass is None:
        return noise
    size = fft_size(len(noise))
    spectrum = np.fft.rfft(noise, size)
    f = np.fft.rfftfreq(size, 1.0 / rate)
    gain = np.ones_like(f)
    if lowpass is not None:
        gain /= np.sqrt(1.0 + (f / lowpass) ** (2 * order))
    if highpass is not None:
        with np.errstate(divide="ignore"):
            gain /= np.sqrt(1.0 + (highpass / np.maximum(f, 1e-9)) ** (2 * order))
    return np.fft.irfft(spectrum * gain, size)[:len(noise)]


def fft_size(n):
    """The power of two at or above n (the transforms of other lengths can be slow)."""
    return 1 << max(0, (n - 1).bit_length())


def coloured(rng, n, color):
    white = rng.standard_normal(n)
    if color == "white":
        return white
    size = fft_size(n)
    spectrum = np.fft.rfft(white, size)
    f = np.fft.rfftfreq(size)
    f[0] = f[1] if size > 1 else 1.0
    spectrum /= np.sqrt(f) if color == "pink" else f
    out = np.fft.irfft(spectrum, size)[:n]
    return out / (np.std(out) or 1.0)


def envelope(n, rate, attack, hold, decay, release):
    t = np.arange(n) / rate
    env = np.ones(n)
    if attack > 0:
        env = np.minimum(env, t / attack)
    if decay is not None:
        after = np.maximum(t - attack - hold, 0.0)
        env = env * np.exp(-after / decay)
    if release > 0:
        env = env * np.clip((n / rate - t) / release, 0.0, 1.0)
    return env


def wave_of(kind, phase):
    if kind == "sine":
        return np.sin(phase)
    cycles = phase / (2 * math.pi)
    frac = cycles - np.floor(cycles)
    if kind == "square":
        return np.where(frac < 0.5, 1.0, -1.0) * 0.6
    if kind == "saw":
        return (2.0 * frac - 1.0) * 0.7
    if kind == "triangle":
        return 1.0 - 4.0 * np.abs(frac - 0.5)
    raise DescriptionError("unknown wave " + kind)


def glide(n, rate, start, end):
    """The phase of a tone gliding exponentially from start to end Hz over n samples."""
    if end is None or end == start:
        freq = np.full(n, start)
    else:
        freq = start * (end / start) ** (np.arange(n) / max(n - 1, 1))
    return 2 * math.pi * np.cumsum(freq) / rate


def note_hz(name, octave_shift, where):
    try:
        letter, rest = name[0].upper(), name[1:]
        semis = NOTE_NAMES[letter]
        if rest.startswith("#"):
            semis, rest = semis + 1, rest[1:]
        elif rest.startswith("b"):
            semis, rest = semis - 1, rest[1:]
        octave = int(rest) + octave_shift
    except (KeyError, ValueError, IndexError):
        raise DescriptionError("%s: bad note %s" % (where, name))
    return 440.0 * 2 ** ((semis + 12 * (octave - 4)) / 12.0)


def drum(kind, n, rate, rng):
    t = np.arange(n) / rate
    if kind == "k":
        return np.sin(glide(n, rate, 150.0, 45.0)) * np.exp(-t / 0.09)
    if kind == "s":
        body = np.sin(glide(n, rate, 220.0, 160.0)) * np.exp(-t / 0.05) * 0.5
        return body + shaped(rng.standard_normal(n), rate, 6000, 1200) * np.exp(-t / 0.07) * 0.8
    if kind == "h":
        return shaped(rng.standard_normal(n), rate, None, 6000) * np.exp(-t / 0.02) * 0.5
    return np.zeros(n)


def layer(kind, args, options, where, total, rate, rng):
    """The layer's samples over the whole sound (total samples)."""
    o = dict(options)
    start = number(o, "start", 0, where)
    attack = number(o, "attack", 0.002, where)
    hold = number(o, "hold", 0, where)
    decay = o.pop("decay", None)
    decay = None if decay in (None, "none") else number({"decay": decay}, "decay", 0, where)
    release = number(o, "release", 0, where)
    gain = 10 ** (number(o, "gain", 0, where) / 20.0)
    am = pair(o, "am", where)
    repeat = int(number(o, "repeat", 1, where))
    every = number(o, "every", 0, where)
    lowpass = o.pop("lowpass", None)
    highpass = o.pop("highpass", None)
    lowpass = None if lowpass is None else number({"v": lowpass}, "v", 0, where)
    highpass = None if highpass is None else number({"v": highpass}, "v", 0, where)
    offset = int(round(start * rate))
    if offset >= total or repeat < 1:
        raise DescriptionError(where + ": the layer starts after the sound ends")
    n = total - offset
    if kind == "noise":
        color = o.pop("color", "white")
        if color not in ("white", "pink", "brown"):
            raise DescriptionError(where + ": color is white, pink or brown")
        body = shaped(coloured(rng, n, color), rate, lowpass, highpass)
        body = body * envelope(n, rate, attack, hold, decay, release)
    elif kind == "tone":
        if len(args) != 1:
            raise DescriptionError(where + ": expected tone HZ")
        hz = number({"v": args[0]}, "v", 0, where)
        to = o.pop("to", None)
        to = None if to is None else number({"v": to}, "v", 0, where)
        phase = glide(n, rate, hz, to)
        vibrato = pair(o, "vibrato", where)
        if vibrato:
            phase = phase + (vibrato[1] / 1200.0) * hz / vibrato[0] * np.sin(2 * math.pi * vibrato[0] * np.arange(n) / rate)
        body = wave_of(o.pop("wave", "sine"), phase) * envelope(n, rate, attack, hold, decay, release)
    elif kind == "crackle":
        density = number(o, "density", 200, where)
        sparks = (rng.random(n) < density / rate) * rng.standard_normal(n)
        body = shaped(sparks, rate, lowpass, highpass) * 4.0 * envelope(n, rate, attack, hold, decay, release)
    elif kind == "notes":
        if len(args) != 2:
            raise DescriptionError(where + ': expected notes STEP_SECONDS "NOTES"')
        step = number({"v": args[0]}, "v", 0, where)
        shift = int(number(o, "octave", 0, where))
        shape = o.pop("wave", "sine")
        body = np.zeros(n)
        per = int(round(step * rate))
        for i, name in enumerate(args[1].split()):
            if name == ".":
                continue
            at = i * per
            if at >= n:
                break
            # A note sounds for two steps at most and ends with a 10 ms fade.
            m = min(n - at, per * 2 + int(0.01 * rate))
            hz = note_hz(name, shift, where)
            body[at:at + m] += wave_of(shape, glide(m, rate, hz, None)) * envelope(m, rate, attack, hold, decay, 0.0) * \
                np.clip((per * 2 - np.arange(m)) / (0.01 * rate), 0.0, 1.0)
        if release > 0:
            body *= envelope(n, rate, 0, 0, None, release)
    elif kind == "drums":
        if len(args) != 2:
            raise DescriptionError(where + ': expected drums STEP_SECONDS "PATTERN"')
        step = number({"v": args[0]}, "v", 0, where)
        per = int(round(step * rate))
        body = np.zeros(n)
        for i, hit in enumerate(args[1].replace(" ", "")):
            if hit not in "kshx.":
                raise DescriptionError(where + ": a drum step is k, s, h or .")
            at = i * per
            if at >= n or hit == ".":
                continue
            m = min(n - at, per * 4)
            body[at:at + m] += drum(hit, m, rate, rng)
        if release > 0:
            body *= envelope(n, rate, 0, 0, None, release)
    else:
        raise DescriptionError(where + ": unknown layer " + kind)
    if o:
        raise DescriptionError(where + ": unknown setting " + ", ".join(sorted(o)))
    if am:
        body = body * (1.0 - am[1] * 0.5 * (1.0 - np.cos(2 * math.pi * am[0] * np.arange(n) / rate)))
    out = np.zeros(total)
    hop = int(round(every * rate))
    for k in range(repeat):
        at = offset + k * hop
        if at >= total:
            break
        out[at:] += body[:total - at]
    return out * gain


def render(sound):
    name, _, seconds, peak, rate, layers = sound
    total = max(1, int(round(seconds * rate)))
    rng = np.random.default_rng(zlib.crc32(name.encode("utf-8")))
    mix = np.zeros(total)
    for kind, args, options, where in layers:
        mix += layer(kind, args, options, where, total, rate, rng)
    # A 3 ms fade at both ends so that no clip starts or stops with a click.
    edge = min(total // 2, int(0.003 * rate))
    if edge > 0:
        ramp = np.linspace(0.0, 1.0, edge, endpoint=False)
        mix[:edge] *= ramp
        mix[total - edge:] *= ramp[::-1]
    top = np.max(np.abs(mix))
    if top > 0:
        mix *= 10 ** (peak / 20.0) / top
    return mix, rate


def stream_serial(name):
    """The Ogg stream's serial number: any 32-bit value will do, so one the name fixes."""
    return zlib.crc32(name.encode("utf-8"))


def write(sound, out_dir):
    mix, rate = render(sound)
    return write_samples(sound[0], sound[1], mix, rate, out_dir)


def write_samples(name, fmt, mix, rate, out_dir):
    """OUT_DIR/<name>.wav or .ogg of the samples (floats, full scale 1), 16-bit mono."""
    pcm = np.round(np.clip(mix, -1.0, 1.0) * 32767.0).astype("<i2").tobytes()
    path = os.path.join(out_dir, name + "." + fmt)
    target = path if fmt == "wav" else tempfile.mkstemp(suffix=".wav", dir=out_dir)[1]
    with wave.open(target, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm)
    if fmt == "ogg":
        try:
            status = subprocess.call([OGGENC, "-Q", "-q", "3", "-s", str(stream_serial(name)),
                                      "-o", path, target])
        finally:
            os.unlink(target)
        if status != 0:
            raise DescriptionError("oggenc could not encode " + name)
    return path


def main(argv):
    if len(argv) < 3:
        sys.stderr.write("usage: python3 tools/contentgen sounds DESCRIPTION OUT_DIR [NAME...]\n")
        return 2
    try:
        sounds = parse(argv[1])
        wanted = set(argv[3:])
        unknown = wanted - {s[0] for s in sounds}
        if unknown:
            raise DescriptionError("no such sound: " + ", ".join(sorted(unknown)))
        os.makedirs(argv[2], exist_ok=True)
        for sound in sounds:
            if not wanted or sound[0] in wanted:
                write(sound, argv[2])
    except DescriptionError as e:
        sys.stderr.write("soundgen: %s\n" % e)
        return 1
    return 0


def write_clips(out_dir):
    """Every sound of the sound generator's description as OUT_DIR/clips/<name>.wav or .ogg."""
    status = main(["sounds", os.path.join(CONTENT_ROOT, "sounds", "sounds.txt"), os.path.join(out_dir, "clips")])
    if status != 0:
        fail(os.path.join(CONTENT_ROOT, "sounds", "sounds.txt"), "the sounds could not be made")

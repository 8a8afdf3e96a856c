"""Writes the game's music tracks from a text description: a few voices over a chord progression.

  python3 tools/contentgen music DESCRIPTION OUT_DIR [NAME...]
      writes OUT_DIR/<name>.ogg (or .wav) for every track of DESCRIPTION, or only those named

A description holds tracks ("#" starts a comment line), each a head line and its voices on the
indented lines below it:

  track NAME ogg|wav TEMPO BARS PEAK_DB [beats=4] [rate=22050] [loop=yes|no]
    chords "Am F C G"                      one chord a bar (a chord with ":N" lasts N bars)
    pad    [octave=3]                      the chord's three notes held through each chord
    arp    STEP "1 2 3 2"  [octave=4]      the chord's notes by number: 1 root, 2 third, 3 fifth,
                                           4 the root an octave up, and so on; "." rests
    bass   STEP "1 . 1 5"  [octave=2]      the same numbers, one voice down low
    melody STEP "E5 - D5 . C5"             notes by name; "-" holds the note before, "." rests
    drums  STEP "k.h.s.h."                 k kick, s snare, h hat, . rest (the sound generator's)

A chord is a root (C, D#, Bb, ...) and a kind: "" major, "m" minor, "7", "m7", "maj7", "sus4" or
"dim". STEP is in beats; a pattern repeats until the track ends. Every voice takes wave=sine|
square|saw|triangle, gain=DB, attack=S, decay=S (a note's exponential fall; none: held),
release=S (a note's fade at its end), lowpass=HZ and, for pads, detune=CENTS (a second voice a
little sharp, which makes the pad breathe). A note of the arp, the bass and the melody lasts its
step (held steps added); the pad's notes last their chord and fade over their release after it.

A looping track (loop=yes, the default) is exactly BARS bars long and whatever rings past its end
is laid over its start, so that it plays on round the loop without a seam; a cue (loop=no) keeps
its ringing tail and fades at its end. The voices are summed and the sum scaled so that its
largest sample sits at PEAK_DB below full scale, the headroom the mix needs under the game's
sounds. There is no randomness but the drums' noise, seeded by the track's name, so a build
writes the same bytes every time; OGG files are encoded by oggenc as the sound generator does.
"""
import math
import os
import sys
import zlib

import numpy as np

from . import sounds
from .common import CONTENT_ROOT, fail

VOICES = ("pad", "arp", "bass", "melody", "drums")
CHORD_KINDS = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10), "maj7": (0, 4, 7, 11),
               "sus4": (0, 5, 7), "dim": (0, 3, 6)}
DEFAULT_OCTAVES = {"pad": 3, "arp": 4, "bass": 2}
TAIL_SECONDS = 2.0


DescriptionError = sounds.DescriptionError


def parse(path):
    """[track] in file order; a track is a dict of its head's values, its chords and voices."""
    tracks = []
    for where, words, indented in sounds.description_lines(path):
        if not indented:
            tracks.append(head(words, where, tracks))
            continue
        if not tracks:
            raise DescriptionError(where + ": a voice before any track")
        track = tracks[-1]
        kind, args = words[0], [w for w in words[1:] if "=" not in w]
        options = sounds.options_of([w for w in words[1:] if "=" in w], where)
        if kind == "chords":
            if len(args) != 1 or options or track["chords"]:
                raise DescriptionError(where + ': expected one line chords "C G Am F"')
            track["chords"] = chords_of(args[0], track, where)
        elif kind in VOICES:
            track["voices"].append((kind, args, options, where))
        else:
            raise DescriptionError(where + ": unknown voice " + kind)
    for track in tracks:
        if not track["voices"]:
            raise DescriptionError("%s: track %s has no voices" % (track["where"], track["name"]))
        if not track["chords"] and any(v[0] in ("pad", "arp", "bass") for v in track["voices"]):
            raise DescriptionError("%s: track %s plays its chords but has none" % (track["where"], track["name"]))
    return tracks


def head(words, where, tracks):
    if words[0] != "track" or len(words) < 6 or words[2] not in ("ogg", "wav"):
        raise DescriptionError(where + ": expected: track NAME ogg|wav TEMPO BARS PEAK_DB")
    options = sounds.options_of(words[6:], where)
    try:
        tempo, bars, peak = float(words[3]), int(words[4]), float(words[5])
        beats = int(options.pop("beats", "4"))
        rate = int(options.pop("rate", "22050"))
    except ValueError:
        raise DescriptionError(where + ": tempo, bars, peak, beats and rate are numbers")
    loop = options.pop("loop", "yes")
    if options:
        raise DescriptionError(where + ": unknown setting " + ", ".join(sorted(options)))
    if not 30 <= tempo <= 240 or not 1 <= bars <= 64 or not 1 <= beats <= 12 or peak > 0 or \
            rate not in (11025, 22050, 44100) or loop not in ("yes", "no"):
        raise DescriptionError(where + ": tempo 30-240, bars 1-64, beats 1-12, peak at most 0 dB, "
                               "rate 11025, 22050 or 44100, loop yes or no")
    if any(t["name"] == words[1] for t in tracks):
        raise DescriptionError(where + ": track %s twice" % words[1])
    return {"name": words[1], "format": words[2], "tempo": tempo, "bars": bars, "peak": peak, "beats": beats,
            "rate": rate, "loop": loop == "yes", "chords": [], "voices": [], "where": where}


def chords_of(text, track, where):
    """[(semitones of the chord's notes from C4, first beat, beats)] over the whole track."""
    out, bar = [], 0
    for word in text.split():
        name, _, length = word.partition(":")
        try:
            bars = int(length) if length else 1
        except ValueError:
            raise DescriptionError("%s: bad chord length %s" % (where, word))
        root, kind = split_root(name, where)
        if kind not in CHORD_KINDS or bars < 1:
            raise DescriptionError("%s: bad chord %s" % (where, word))
        out.append(([root + step for step in CHORD_KINDS[kind]], bar * track["beats"], bars * track["beats"]))
        bar += bars
    if bar != track["bars"]:
        raise DescriptionError("%s: the chords last %d bars, the track %d" % (where, bar, track["bars"]))
    return out


def split_root(name, where):
    if not name or name[0].upper() not in sounds.NOTE_NAMES:
        raise DescriptionError("%s: bad chord %s" % (where, name))
    semis, rest = sounds.NOTE_NAMES[name[0].upper()] + 9, name[1:]
    if rest.startswith("#"):
        semis, rest = semis + 1, rest[1:]
    elif rest.startswith("b"):
        semis, rest = semis - 1, rest[1:]
    return semis, rest


def hz_of_semis(semis_from_c4):
    return 261.6255653 * 2 ** (semis_from_c4 / 12.0)


def chord_at(track, beat):
    for notes, first, length in track["chords"]:
        if first <= beat < first + length:
            return notes
    return track["chords"][-1][0]


def note(rate, hz, seconds, shape, attack, decay, release, detune=0.0):
    """One note of seconds' length, its envelope's end faded so that it never clicks."""
    n = max(1, int(round(seconds * rate)))
    t = np.arange(n) / rate
    body = sounds.wave_of(shape, 2 * math.pi * hz * t)
    if detune:
        body = 0.5 * (body + sounds.wave_of(shape, 2 * math.pi * hz * 2 ** (detune / 1200.0) * t))
    env = np.minimum(1.0, t / attack) if attack > 0 else np.ones(n)
    if decay is not None:
        env = env * np.exp(-np.maximum(t - attack, 0.0) / decay)
    fade = max(release, 0.01)
    env = env * np.clip((seconds - t) / fade, 0.0, 1.0)
    return body * env


def steps_of(pattern):
    """[(step index, token, steps held)] of a pattern's sounding steps."""
    tokens = pattern.split()
    out = []
    for i, token in enumerate(tokens):
        if token in (".", "-"):
            continue
        held = 1
        while i + held < len(tokens) and tokens[i + held] == "-":
            held += 1
        out.append((i, token, held))
    return out, len(tokens)


def voice(track, kind, args, options, where, total, rng):
    """The voice's samples over the track and its tail (total samples)."""
    rate, beat_seconds = track["rate"], 60.0 / track["tempo"]
    o = dict(options)
    shape = o.pop("wave", {"pad": "triangle", "bass": "triangle"}.get(kind, "sine"))
    if shape not in ("sine", "square", "saw", "triangle"):
        raise DescriptionError(where + ": wave is sine, square, saw or triangle")
    gain = 10 ** (sounds.number(o, "gain", 0, where) / 20.0)
    attack = sounds.number(o, "attack", 0.3 if kind == "pad" else 0.005, where)
    decay = o.pop("decay", None)
    decay = None if decay in (None, "none") else sounds.number({"decay": decay}, "decay", 0, where)
    release = sounds.number(o, "release", 0.3 if kind == "pad" else 0.03, where)
    lowpass = o.pop("lowpass", None)
    lowpass = None if lowpass is None else sounds.number({"v": lowpass}, "v", 0, where)
    octave = int(sounds.number(o, "octave", DEFAULT_OCTAVES.get(kind, 4), where))
    detune = sounds.number(o, "detune", 0, where) if kind == "pad" else 0.0
    if o:
        raise DescriptionError(where + ": unknown setting " + ", ".join(sorted(o)))
    length_beats = track["bars"] * track["beats"]
    out = np.zeros(total)

    def place(at_beat, samples):
        at = int(round(at_beat * beat_seconds * rate))
        if at < total:
            out[at:at + len(samples)] += samples[:total - at]

    if kind == "pad":
        if args:
            raise DescriptionError(where + ": expected pad [options]")
        for notes, first, length in track["chords"]:
            for semis in notes[:3]:
                hz = hz_of_semis(semis + 12 * (octave - 4))
                # Each chord fades out over its release under the next one's attack.
                seconds = length * beat_seconds + release
                place(first, note(rate, hz, seconds, shape, attack, decay, release, detune) / 3.0)
    else:
        if len(args) != 2:
            raise DescriptionError('%s: expected %s STEP "PATTERN"' % (where, kind))
        step = sounds.number({"v": args[0]}, "v", 0, where)
        if step <= 0:
            raise DescriptionError(where + ": the step is a number of beats above 0")
        if kind == "drums":
            pattern = [(i, hit, 1) for i, hit in enumerate(args[1].replace(" ", "")) if hit != "."]
            count = len(args[1].replace(" ", ""))
            if any(hit not in "ksh" for _, hit, _ in pattern):
                raise DescriptionError(where + ": a drum step is k, s, h or .")
        else:
            pattern, count = steps_of(args[1])
        if count == 0:
            raise DescriptionError(where + ": an empty pattern")
        lap = 0
        while lap * count * step < length_beats:
            for i, token, held in pattern:
                at_beat = (lap * count + i) * step
                if at_beat >= length_beats:
                    break
                seconds = held * step * beat_seconds
                if kind == "drums":
                    m = int(round(min(seconds * 4, 1.0) * rate))
                    place(at_beat, sounds.drum(token, m, rate, rng))
                    continue
                if kind == "melody":
                    hz = sounds.note_hz(token, octave - 4, where)
                else:
                    try:
                        degree = int(token)
                    except ValueError:
                        raise DescriptionError("%s: a chord note is a number from 1, not %s" % (where, token))
                    if degree < 1:
                        raise DescriptionError("%s: a chord note is a number from 1, not %s" % (where, token))
                    notes = chord_at(track, at_beat)[:3]
                    semis = notes[(degree - 1) % 3] + 12 * ((degree - 1) // 3 + octave - 4)
                    hz = hz_of_semis(semis)
                place(at_beat, note(rate, hz, seconds, shape, attack, decay, release))
            lap += 1
    if lowpass is not None:
        out = sounds.shaped(out, rate, lowpass, None)
    return out * gain


def render(track):
    """The track's samples (a float array, its peak at the track's level) and its rate."""
    rate = track["rate"]
    length = int(round(track["bars"] * track["beats"] * 60.0 / track["tempo"] * rate))
    total = length + int(TAIL_SECONDS * rate)
    rng = np.random.default_rng(zlib.crc32(track["name"].encode("utf-8")))
    mix = np.zeros(total)
    for kind, args, options, where in track["voices"]:
        mix += voice(track, kind, args, options, where, total, rng)
    if track["loop"]:
        # What rings past the loop's end sounds again over its start, as it will when it loops.
        tail = mix[length:]
        mix = mix[:length].copy()
        mix[:len(tail)] += tail[:length]
    else:
        edge = int(0.003 * rate)
        mix[:edge] *= np.linspace(0.0, 1.0, edge, endpoint=False)
        mix[-edge:] *= np.linspace(1.0, 0.0, edge)
    top = np.max(np.abs(mix))
    if top > 0:
        mix *= 10 ** (track["peak"] / 20.0) / top
    return mix, rate


def write(track, out_dir):
    mix, rate = render(track)
    # The sound generator's writer: the same 16-bit WAV, or oggenc with a serial fixed by the name.
    return sounds.write_samples(track["name"], track["format"], mix, rate, out_dir)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write("usage: python3 tools/contentgen music DESCRIPTION OUT_DIR [NAME...]\n")
        return 2
    try:
        tracks = parse(argv[1])
        wanted = set(argv[3:])
        unknown = wanted - {t["name"] for t in tracks}
        if unknown:
            raise DescriptionError("no such track: " + ", ".join(sorted(unknown)))
        os.makedirs(argv[2], exist_ok=True)
        for track in tracks:
            if not wanted or track["name"] in wanted:
                write(track, argv[2])
    except (DescriptionError, sounds.DescriptionError) as e:
        sys.stderr.write("musicgen: %s\n" % e)
        return 1
    return 0


def write_clips(out_dir):
    """Every track of the game's music as OUT_DIR/clips/<name>.ogg (beside the sounds' clips)."""
    description = os.path.join(CONTENT_ROOT, "music", "music.txt")
    if main(["music", description, os.path.join(out_dir, "clips")]) != 0:
        fail(description, "the music could not be made")

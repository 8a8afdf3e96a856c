"""The music generator: a track is exactly its bars long at its peak level, the same bytes on every
run, plays its chords, carries what rings past its end round to its start, and a bad line is refused with its
place and reason; the game's own description makes every track it names.

  test_music.py SCRATCH_DIR"""
import os
import sys
import wave

import numpy as np

# The package from the folder above it (tools/).
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
from contentgen import music  # noqa: E402
from contentgen.common import CONTENT_ROOT  # noqa: E402

# Two bars at 120 beats a minute are 4 seconds: an A minor bar, then a C major one.
GOOD = """# a comment line
track Loop wav 120 2 -12 rate=11025
  chords "Am C"
  pad octave=3
  arp 0.5 "1 2 3 2" decay=0.3 gain=-6
  bass 1 "1 - 3 ." decay=0.5
  melody 1 "E5 - . C5 G4 - E5 ." decay=0.8
  drums 0.5 "k.sk" gain=-8
track Cue wav 60 1 -6 beats=3 loop=no
  chords "Dm"
  melody 1 "A4 F4 D4" decay=0.9
track Ring wav 120 1 -6 rate=11025
  drums 0.25 "...............k"
track Ogg ogg 120 1 -18
  chords "C"
  pad
"""

BAD = [
    ("track A wav 120 2 3\n  chords \"C C\"\n  pad\n", "1: tempo 30-240, bars 1-64, beats 1-12, peak at most 0 dB"),
    ("track A mp3 120 2 -3\n", "1: expected: track NAME ogg|wav TEMPO BARS PEAK_DB"),
    ("  pad\n", "1: a voice before any track"),
    ("track A wav 120 1 -3\n  chords \"C\"\n  organ\n", "3: unknown voice organ"),
    ("track A wav 120 2 -3\n  chords \"C G Am\"\n  pad\n", "2: the chords last 3 bars, the track 2"),
    ("track A wav 120 1 -3\n  chords \"Hm\"\n  pad\n", "2: bad chord Hm"),
    ("track A wav 120 1 -3\n  chords \"Cadd9\"\n  pad\n", "2: bad chord Cadd9"),
    ("track A wav 120 1 -3\n  chords \"C\"\n  arp 0.5 \"1 x\"\n", "3: a chord note is a number from 1, not x"),
    ("track A wav 120 1 -3\n  melody 1 \"H4\"\n", "2: bad note H4"),
    ("track A wav 120 1 -3\n  drums 0.5 \"k.z.\"\n", "2: a drum step is k, s, h or ."),
    ("track A wav 120 1 -3\n  pad\n", "track A plays its chords but has none"),
    ("track A wav 120 1 -3\n  chords \"C\"\n  pad colour=red\n", "3: unknown setting colour"),
    ("track A wav 120 1 -3\n", "track A has no voices"),
    ("track A wav 120 1 -3\n  melody 1 \"C4\"\ntrack A wav 120 1 -3\n  melody 1 \"C4\"\n", "3: track A twice"),
]


def read(path):
    with wave.open(path, "rb") as w:
        return w.getframerate(), np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float)


def strongest(samples, rate, low, high, count):
    """The count strongest spectrum peaks' frequencies between low and high Hz."""
    spectrum = np.abs(np.fft.rfft(samples * np.hanning(len(samples))))
    f = np.fft.rfftfreq(len(samples), 1.0 / rate)
    inside = (f >= low) & (f <= high)
    spectrum, f = spectrum[inside], f[inside]
    peaks = [i for i in range(1, len(spectrum) - 1) if spectrum[i] >= spectrum[i - 1] and spectrum[i] > spectrum[i + 1]]
    return sorted(f[i] for i in sorted(peaks, key=lambda i: -spectrum[i])[:count])


def near(found, wanted):
    return all(any(abs(hz - w) < w * 0.02 for hz in found) for w in wanted)


def main(work):
    os.makedirs(work, exist_ok=True)
    description = os.path.join(work, "good.txt")
    open(description, "w").write(GOOD)
    for run in ("a", "b"):
        assert music.main(["music", description, os.path.join(work, run)]) == 0
    for name in ("Loop.wav", "Cue.wav", "Ring.wav", "Ogg.ogg"):
        a, b = (open(os.path.join(work, run, name), "rb").read() for run in ("a", "b"))
        assert a == b, name + " differs between runs"
    assert open(os.path.join(work, "a", "Ogg.ogg"), "rb").read(4) == b"OggS"

    # The loop: its bars' length to the sample, its peak at its level, its chords in its bars.
    rate, loop = read(os.path.join(work, "a", "Loop.wav"))
    assert rate == 11025 and len(loop) == 4 * rate, (rate, len(loop))
    top = 20 * np.log10(np.max(np.abs(loop)) / 32767.0)
    assert abs(top - (-12)) < 0.01, "the loop peaks at %.2f dB, not -12" % top
    pad_only = music.parse(description)[0]
    pad_only["voices"] = pad_only["voices"][:1]
    pad, _ = music.render(pad_only)
    # The pad in octave 3: A minor (A3 C4 E4) in the first bar, C major (C3 E3 G3) in the second.
    first = strongest(pad[int(0.5 * rate):int(1.9 * rate)], rate, 100, 400, 3)
    second = strongest(pad[int(2.5 * rate):int(3.9 * rate)], rate, 100, 400, 3)
    assert near(first, (220.0, 261.6, 329.6)), "the A minor bar sounds %s" % first
    assert near(second, (130.8, 164.8, 196.0)), "the C major bar sounds %s" % second
    # A kick on the loop's last step rings on over its start, as it will when the loop goes round.
    _, ring = read(os.path.join(work, "a", "Ring.wav"))
    assert len(ring) == 2 * rate
    assert np.sqrt(np.mean(ring[:int(0.05 * rate)] ** 2)) > 0.1 * 32767 * 10 ** (-6 / 20.0), \
        "the last kick's ring is not carried round the loop"

    # The cue is not a loop: its three beats and the ring after them, fading at its end.
    rate, cue = read(os.path.join(work, "a", "Cue.wav"))
    assert len(cue) == int(round((3.0 + music.TAIL_SECONDS) * rate)), len(cue)
    assert cue[0] == 0 and cue[-1] == 0, "the cue starts or ends with a click"

    for text, reason in BAD:
        path = os.path.join(work, "bad.txt")
        open(path, "w").write(text)
        try:
            for track in music.parse(path):
                music.render(track)
        except music.DescriptionError as e:
            assert str(e).endswith(reason) or (":" + reason) in str(e), "%r: said %r" % (text, str(e))
        except music.sounds.DescriptionError as e:
            assert str(e).endswith(reason), "%r: said %r" % (text, str(e))
        else:
            raise AssertionError("accepted: %r" % text)

    # The game's own music: every track of its description is made, a loop a whole number of
    # beats long, none above its peak.
    game = music.parse(os.path.join(CONTENT_ROOT, "music", "music.txt"))
    names = {t["name"] for t in game}
    assert {"MenuMusic", "CampMusic", "MissionMusic", "FallenCue"} <= names, names
    for track in game:
        samples, rate = music.render(track)
        assert np.max(np.abs(samples)) <= 10 ** (track["peak"] / 20.0) + 1e-9, track["name"]
        if track["loop"]:
            beats = len(samples) / rate * track["tempo"] / 60.0
            assert abs(beats - track["bars"] * track["beats"]) < 1e-3, (track["name"], beats)
    print("musicgen: %d tracks of the game made, %d bad descriptions refused" % (len(game), len(BAD)))


if __name__ == "__main__":
    main(sys.argv[1])

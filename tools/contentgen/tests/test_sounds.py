"""The sound generator: a description's sounds come out at their peak level and length, the same
bytes on every run, and a bad line is refused with its place and reason.

  test_sounds.py SCRATCH_DIR"""
import os
import sys
import wave

import numpy as np

# The package from the folder above it (tools/).
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
from contentgen import sounds  # noqa: E402

GOOD = """# a comment line
sound Shot wav 0.3 -6
  noise attack=0.0005 decay=0.01 highpass=1500
  tone 160 to=55 decay=0.04 gain=-6 repeat=3 every=0.05
sound Tune wav 1.0 -12 rate=11025
  notes 0.25 "C4 E4 . G#4" wave=square decay=0.1
  drums 0.125 "k.s.h..." gain=-6
sound Loop ogg 0.5 -20
  tone 440 am=4,0.5
"""

BAD = [
    ("sound A wav 0.1 3\n  tone 440\n", "1: seconds in 0-600, peak at most 0 dB"),
    ("sound A mp3 0.1 -3\n  tone 440\n", "1: expected: sound NAME wav|ogg SECONDS PEAK_DB"),
    ("  tone 440\n", "1: a layer before any sound"),
    ("sound A wav 0.1 -3\n  buzz 440\n", "2: unknown layer buzz"),
    ("sound A wav 0.1 -3\n  tone 440 colour=red\n", "2: unknown setting colour"),
    ("sound A wav 0.1 -3\n  tone 440 start=0.2\n", "2: the layer starts after the sound ends"),
    ("sound A wav 0.1 -3\n  notes 0.1 \"H4\"\n", "2: bad note H4"),
    ("sound A wav 0.1 -3\n", "sound A has no layers"),
    ("sound A wav 0.1 -3\n  tone 440\nsound A wav 0.1 -3\n  tone 440\n", "3: sound A twice"),
]


def read(path):
    with wave.open(path, "rb") as w:
        return w.getframerate(), np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")


def main(work):
    os.makedirs(work, exist_ok=True)
    description = os.path.join(work, "good.txt")
    open(description, "w").write(GOOD)
    for run in ("a", "b"):
        assert sounds.main(["sounds", description, os.path.join(work, run)]) == 0
    for name, rate, seconds, peak in (("Shot", 22050, 0.3, -6), ("Tune", 11025, 1.0, -12)):
        path = os.path.join(work, "a", name + ".wav")
        got_rate, samples = read(path)
        assert got_rate == rate and len(samples) == round(seconds * rate), (name, got_rate, len(samples))
        top = 20 * np.log10(np.max(np.abs(samples)) / 32767.0)
        assert abs(top - peak) < 0.01, "%s peaks at %.2f dB, not %g" % (name, top, peak)
        assert samples[0] == 0 and samples[-1] == 0, name + " starts or ends with a click"
        assert open(path, "rb").read() == open(os.path.join(work, "b", name + ".wav"), "rb").read(), name + " differs between runs"
    loop = open(os.path.join(work, "a", "Loop.ogg"), "rb").read()
    assert loop[:4] == b"OggS"
    assert loop == open(os.path.join(work, "b", "Loop.ogg"), "rb").read(), "Loop.ogg differs between runs"
    # The shot is a burst of noise: most of its first 10 ms lies above 1.5 kHz.
    _, shot = read(os.path.join(work, "a", "Shot.wav"))
    spectrum = np.abs(np.fft.rfft(shot[:220].astype(float))) ** 2
    f = np.fft.rfftfreq(220, 1 / 22050.0)
    assert spectrum[f > 1500].sum() > 0.5 * spectrum.sum(), "the shot's start is not noise-like"

    for text, reason in BAD:
        path = os.path.join(work, "bad.txt")
        open(path, "w").write(text)
        try:
            for sound in sounds.parse(path):
                sounds.render(sound)
        except sounds.DescriptionError as e:
            assert str(e).endswith(reason) or (":" + reason) in str(e), "%r: said %r" % (text, str(e))
        else:
            raise AssertionError("accepted: %r" % text)
    print("soundgen: %d bad descriptions refused" % len(BAD))


if __name__ == "__main__":
    main(sys.argv[1])

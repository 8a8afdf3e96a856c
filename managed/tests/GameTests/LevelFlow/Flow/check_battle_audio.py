"""Checks the mix of the recorded battle (korva-player's --audio-wav) against the battle probe's
log of every bullet leaving its gun and every blast going off, with each one's distance to the
listener:
- no sample of the mix reaches -1 dBFS: the content's volumes leave headroom;
- at least 90% of the shots within earshot start a noise-like burst within 50 ms of the shot's
  frame: the level above 1.5 kHz of a 10 ms window starting there jumps at least 10 dB above
  the 30 ms before it (the mixer starts a sound at the block under way, up to a block before
  the frame's time);
- every blast within earshot is heard: the level below 400 Hz of a 30 ms window rises at least
  10 dB above the 100 ms before it within 100 ms of the blast's frame;
- every enemy's death is heard: its cry rises at least 6 dB from 80 Hz to 1 kHz within 60 ms;
- the enemies' shots from far away are quieter than those from near by, by about what the
  listener's roll-off says (logarithmic, full up to the sources' minimum distance of 20).

  check_battle_audio.py PLAYER_LOG MIX_WAV"""
import re
import sys
import wave

import numpy as np

MIN_DISTANCE = 20.0  # the battle's sources' minimum distance (content/survival/survival.txt)
EARSHOT = 80.0       # the roll-off keeps at least a quarter of a source's level up to here
HEADROOM = 10 ** (-1 / 20.0)


def read_mix(path):
    with wave.open(path, "rb") as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        assert width == 2, "the mix is not 16-bit"
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
    return data.reshape(-1, channels), rate


def band(mono, rate, low, high):
    """The mix through a band pass (zero phase, by FFT), for level measurements."""
    size = 1 << (len(mono) - 1).bit_length()
    spectrum = np.fft.rfft(mono, size)
    f = np.fft.rfftfreq(size, 1.0 / rate)
    spectrum[(f < low) | (f > high)] = 0
    return np.fft.irfft(spectrum, size)[:len(mono)]


def rms(signal, rate, start, seconds):
    a, b = max(0, int(start * rate)), max(0, int((start + seconds) * rate))
    part = signal[a:b]
    return float(np.sqrt(np.mean(part * part))) if len(part) else 0.0


def onset(signal, rate, t, reach, window=0.01, before=0.03):
    """The sharpest rise in dB, at a start within reach of t (either side), of a window's level
    over the level of the span just before that window, and the window's level there."""
    best, level = -100.0, 0.0
    for start in np.arange(t - reach, t + reach, 0.0025):
        ahead = rms(signal, rate, start, window)
        quiet = max(rms(signal, rate, start - before, before), 1e-6)
        rise = 20 * np.log10(max(ahead, 1e-9) / quiet)
        if rise > best:
            best, level = rise, ahead
    return best, level


def main(log_path, wav_path):
    text = open(log_path, encoding="utf-8", errors="replace").read()
    mix, rate = read_mix(wav_path)
    peak = float(np.max(np.abs(mix)))
    print("mix: %.1f s, %d channels at %d Hz, peak %.1f dBFS" % (len(mix) / rate, mix.shape[1], rate, 20 * np.log10(max(peak, 1e-9))))
    assert peak <= HEADROOM, "the mix peaks at %.2f dBFS, above -1 dBFS" % (20 * np.log10(peak))

    sounds = [(kind, float(t), float(clock), name, float(d)) for kind, t, clock, name, d in re.findall(
        r"battle probe: (shot|blast) t=([\d.]+) clock=([\d.]+) (\S+) at=\S+ distance=([\d.]+)", text)]
    shots = [s for s in sounds if s[0] == "shot" and s[4] <= EARSHOT]
    blasts = [s for s in sounds if s[0] == "blast" and s[4] <= EARSHOT]
    assert len(shots) >= 50 and blasts, "the probe logged %d shots and %d blasts within earshot" % (len(shots), len(blasts))
    mono = mix.mean(axis=1)
    high = band(mono, rate, 1500, rate / 2)
    low = band(mono, rate, 20, 400)

    # The mix follows the clock the player's frames advance; the probe logs that clock's time.
    heard = [(s, onset(high, rate, s[2], 0.05)) for s in shots]
    burst = [s for s, (rise, _) in heard if rise >= 10]
    share = len(burst) / float(len(shots))
    print("shots within earshot: %d, %d (%.0f%%) start a burst within 50 ms" % (len(shots), len(burst), 100 * share))
    assert share >= 0.9, "only %.0f%% of the shots are heard: %r" % (100 * share, [s for s, r in heard if r[0] < 10][:10])

    for s in blasts:
        rise, _ = onset(low, rate, s[2], 0.1, window=0.03, before=0.1)
        print("blast %s at %.2f s, %.0f from the listener: +%.1f dB" % (s[3], s[2], s[4], rise))
        assert rise >= 10, "the blast at %.2f s is not heard (+%.1f dB)" % (s[2], rise)

    # Each enemy's death: its cry, the level from 80 Hz to 1 kHz of a 30 ms window rising at least
    # 6 dB above the 100 ms before it within 60 ms of the death's frame (the probe logs the frame's
    # game time; the shots give its offset from the mix's clock).
    offset = float(np.median([s[1] - s[2] for s in sounds]))
    mid = band(mono, rate, 80, 1000)
    deaths = [float(t) - offset for t in re.findall(r"battle probe: enemy down t=([\d.]+)", text)]
    assert deaths, "no enemy died"
    for t in deaths:
        rise, _ = onset(mid, rate, t, 0.06, window=0.03, before=0.1)
        assert rise >= 6, "the death at %.2f s is not heard (+%.1f dB)" % (t, rise)
    print("deaths: %d, each heard" % len(deaths))

    # The enemies' rifles, one clip at one volume: the first 20 ms of each isolated shot's burst,
    # the nearest third of them against the farthest third.
    enemy = [s for s in shots if s[3].startswith("Enemy_Bullet")]
    alone = [s for s in enemy if all(abs(o[2] - s[2]) > 0.15 for o in sounds if o is not s)]
    levels = sorted((s[4], onset(high, rate, s[2], 0.05, window=0.02)[1]) for s in alone)
    third = len(levels) // 3
    assert third >= 3, "too few isolated enemy shots: %d" % len(levels)
    near, far = levels[:third], levels[-third:]
    d_near, d_far = np.median([d for d, _ in near]), np.median([d for d, _ in far])
    assert d_far >= 1.5 * d_near, "the enemies shot from %.0f and %.0f away: too alike to compare" % (d_near, d_far)
    gain = lambda d: min(1.0, MIN_DISTANCE / d)
    said = 20 * np.log10(np.median([gain(d) for d, _ in far]) / np.median([gain(d) for d, _ in near]))
    measured = 20 * np.log10(np.median([l for _, l in far]) / np.median([l for _, l in near]))
    print("enemy shots: %d near (%.0f away), %d far (%.0f away); far ones %.1f dB against near ones, the roll-off says %.1f dB"
          % (len(near), d_near, len(far), d_far, measured, said))
    assert measured < -1.0 and abs(measured - said) <= 4.0, "far shots at %.1f dB against near ones, the roll-off says %.1f dB" % (measured, said)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

"""Checks a WAV file the player mixed: loud enough and with its spectral peak at a frequency.

usage: check_audio_wav.py FILE.wav HERTZ [MIN_DBFS]

Reads 16-bit PCM or 32-bit float WAV (any channel count), mixes the channels down, and asks
for an RMS above MIN_DBFS (default -30) and the largest magnitude of the spectrum (Hann window)
within one bin of HERTZ. Prints what it measured and exits 1 when a check fails.
"""
import sys
import wave

import numpy as np


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(path + ": not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], "little")
        body = data[pos + 8:pos + 8 + size]
        if kind == b"fmt ":
            fmt = (int.from_bytes(body[0:2], "little"), int.from_bytes(body[2:4], "little"),
                   int.from_bytes(body[4:8], "little"), int.from_bytes(body[14:16], "little"))
        elif kind == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(path + ": no format or data chunk")
    code, channels, rate, bits = fmt
    if code == 1 and bits == 16:
        values = np.frombuffer(samples, dtype="<i2").astype(np.float64) / 32768.0
    elif code == 3 and bits == 32:
        values = np.frombuffer(samples, dtype="<f4").astype(np.float64)
    else:
        raise ValueError("%s: format %d with %d bits" % (path, code, bits))
    return values.reshape(-1, channels).mean(axis=1), rate


def main():
    path, hertz = sys.argv[1], float(sys.argv[2])
    floor = float(sys.argv[3]) if len(sys.argv) > 3 else -30.0
    mono, rate = read_wav(path)
    if len(mono) < rate // 10:
        print("%s: only %d frames" % (path, len(mono)))
        return 1
    rms = np.sqrt(np.mean(mono ** 2))
    dbfs = 20 * np.log10(rms) if rms > 0 else float("-inf")
    spectrum = np.abs(np.fft.rfft(mono * np.hanning(len(mono))))
    peak = np.argmax(spectrum) * rate / len(mono)
    bin_width = rate / len(mono)
    print("%s: %d frames at %d Hz, RMS %.1f dBFS, spectral peak %.1f Hz" %
          (path, len(mono), rate, dbfs, peak))
    ok = dbfs > floor and abs(peak - hertz) <= bin_width
    if not ok:
        print("expected RMS above %.1f dBFS and the peak at %.1f Hz" % (floor, hertz))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

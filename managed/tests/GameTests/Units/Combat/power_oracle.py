# The soldier power simulation recomputed in numpy float32: every intermediate is a float32, as
# the game's single-precision arithmetic keeps it. Reads lines "interval burst damage factor" of
# float32 bit patterns in hex and writes each power's bit pattern in hex.
import sys

import numpy as np


def f32(bits):
    return np.frombuffer(int(bits, 16).to_bytes(4, "little"), dtype=np.float32)[0]


def bits(value):
    return np.float32(value).tobytes()[::-1].hex()


def simulate(interval, burst, damage, factor):
    time = np.float32(60.0)
    total = np.float32(0.0)
    whole = int(burst)
    left = whole
    pause = np.float32(0.15)
    while True:
        total = np.float32(total + damage)
        left -= 1
        time = np.float32(time - interval)
        if left <= 0:
            left = whole
            time = np.float32(time - pause)
        if not time > 0:
            break
    plain = np.float32(np.float32(0.75) * total)
    weighted = np.float32(np.float32(np.float32(3.0) * factor) * total)
    return np.float32(plain + np.float32(np.float32(0.25) * weighted))


for line in sys.stdin:
    fields = line.split()
    if len(fields) != 4:
        continue
    interval, burst, damage, factor = (f32(f) for f in fields)
    print(bits(simulate(interval, burst, damage, factor)))

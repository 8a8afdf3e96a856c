# Independent model of the packed bit streams in numpy: reads "ints BITS v..." or
# "floats BITS v..." lines and prints the stream's bytes in hex and, for floats, the decoded
# values (single precision, the engine's operation order).
import sys

import numpy as np


def pack(codes, bits):
    if bits == 0 or len(codes) == 0:
        return b""
    codes = np.array(codes, dtype=np.uint64)
    stream = ((codes[:, None] >> np.arange(bits, dtype=np.uint64)) & 1).astype(np.uint8).ravel()
    return np.packbits(stream, bitorder="little").tobytes()


for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    kind, bits = words[0], int(words[1])
    if kind == "ints":
        print(pack([int(w) for w in words[2:]], bits).hex())
        continue
    values = np.array([float(w) for w in words[2:]], dtype=np.float32)
    start = values.min()
    value_range = np.float32(values.max() - start)
    scale = np.float32(1.0) / value_range
    largest = np.float32(2**bits - 1)
    t = np.clip((values - start) * scale, np.float32(0), np.float32(1))
    codes = np.trunc(t * largest).astype(np.uint64)
    decoded = codes.astype(np.float32) / (largest * (np.float32(1.0) / value_range)) + start
    print(pack(codes, bits).hex() + " " + " ".join(repr(float(v)) for v in decoded))

#!/usr/bin/env python3
"""Writes one small song as a tracker module of each kind the audio kit plays.

usage: make_tracker_modules.py OUTPUT_DIR

The song is the same in every file: one looped 8-bit sample (a soft square wave), a rising
four-note phrase on two channels panned apart, and a pattern break after row 15 so the song
ends after 16 rows at speed 6, tempo 125 (1.92 s). Files: song.mod, song.s3m, song.xm, song.it.
"""
import math
import os
import struct
import sys

ROWS = 16
# (row, channel, semitones above C) of the phrase.
NOTES = [(0, 0, 0), (4, 0, 4), (8, 0, 7), (12, 0, 12), (2, 1, 7), (10, 1, 0)]
SAMPLE = bytes(
    (int(round(90 * math.tanh(3 * math.sin(2 * math.pi * i / 32)))) & 0xFF) for i in range(256)
)


def note_at(row, channel):
    for r, c, n in NOTES:
        if r == row and c == channel:
            return n
    return None


def pad(data, size):
    return data[:size].ljust(size, b"\0")


def write_mod():
    # ProTracker periods of octave 2 (C-2 is the sample's own rate, 8287 Hz).
    periods = [428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226, 214]
    head = pad(b"korva song", 20)
    head += pad(b"square", 22) + struct.pack(">HBBHH", len(SAMPLE) // 2, 0, 64, 0, len(SAMPLE) // 2)
    for _ in range(30):
        head += pad(b"", 22) + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
    head += bytes([1, 127]) + pad(b"\0", 128) + b"M.K."
    pattern = b""
    for row in range(64):
        for channel in range(4):
            n = note_at(row, channel) if row < ROWS and channel < 2 else None
            effect, param = (0xD, 0) if row == ROWS - 1 and channel == 3 else (0, 0)
            if n is None:
                pattern += bytes([0, 0, effect, param])
            else:
                p = periods[n]
                pattern += bytes([(1 & 0xF0) | (p >> 8), p & 0xFF, ((1 & 0x0F) << 4) | effect, param])
    return head + pattern + SAMPLE


def write_s3m():
    # Everything sits on 16-byte paragraphs: header, orders and pointers, instrument, pattern,
    # sample data.
    orders = bytes([0, 255])
    header = pad(b"korva song", 28) + bytes([0x1A, 16, 0, 0])
    header += struct.pack("<HHHHHH", len(orders), 1, 1, 0, 0x1320, 2) + b"SCRM"
    header += bytes([64, 6, 125, 0x80 | 48, 0, 0]) + bytes(8) + struct.pack("<H", 0)
    header += bytes([0, 8] + [255] * 30)  # channel 1 left, channel 2 right
    offset_instrument = 0x70  # 96 + orders (2) + pointers (4), rounded up
    offset_pattern = offset_instrument + 0x50
    rows = b""
    for row in range(64):
        for channel in range(2):
            n = note_at(row, channel) if row < ROWS else None
            if n is not None:
                octave, semitone = 4 + n // 12, n % 12
                rows += bytes([channel | 32, (octave << 4) | semitone, 1])
        if row == ROWS - 1:
            rows += bytes([0 | 128, 3, 0])  # C00: pattern break
        rows += b"\0"
    pattern = struct.pack("<H", len(rows) + 2) + rows
    offset_sample = (offset_pattern + len(pattern) + 15) & ~15
    body = header + orders + struct.pack("<HH", offset_instrument >> 4, offset_pattern >> 4)
    body = pad(body, offset_instrument)
    body += bytes([1]) + pad(b"square.raw", 12) + bytes([offset_sample >> 20])
    body += struct.pack("<H", (offset_sample >> 4) & 0xFFFF)
    body += struct.pack("<III", len(SAMPLE), 0, len(SAMPLE)) + bytes([64, 0, 0, 1])
    body += struct.pack("<I", 8363) + bytes(12) + pad(b"square", 28) + b"SCRS"
    body = pad(body, offset_pattern) + pattern
    body = pad(body, offset_sample)
    # S3M samples are unsigned here (the header's format field says 2).
    return body + bytes((b + 128) & 0xFF for b in SAMPLE)


def write_xm():
    header = b"Extended Module: " + pad(b"korva song", 20) + b"\x1a" + pad(b"korva", 20)
    header += struct.pack("<HI", 0x0104, 276)
    header += struct.pack("<HHHHHHHH", 1, 0, 2, 1, 1, 1, 6, 125) + pad(b"\0", 256)
    data = b""
    for row in range(ROWS):
        for channel in range(2):
            n = note_at(row, channel)
            note, instrument = (49 + n, 1) if n is not None else (0, 0)
            effect, param = (0x0D, 0) if row == ROWS - 1 and channel == 1 else (0, 0)
            data += bytes([note, instrument, 0, effect, param])
    pattern = struct.pack("<IBHH", 9, 0, ROWS, len(data)) + data
    instrument = struct.pack("<I", 263) + pad(b"square", 22) + struct.pack("<BH", 0, 1)
    instrument += struct.pack("<I", 40) + bytes(96) + bytes(48) + bytes(48)
    instrument += bytes(2 + 3 + 3 + 2 + 4) + struct.pack("<H", 0) + bytes(22)
    deltas, previous = bytearray(), 0
    for b in SAMPLE:
        deltas.append((b - previous) & 0xFF)
        previous = b
    sample = struct.pack("<III", len(SAMPLE), 0, len(SAMPLE))
    sample += bytes([64, 0, 1, 128, 0, 0]) + pad(b"square", 22)
    return header + pattern + instrument + sample + bytes(deltas)


def write_it():
    orders = bytes([0, 255])
    header = b"IMPM" + pad(b"korva song", 26) + struct.pack("<H", 0x1004)
    header += struct.pack("<HHHHHHHH", len(orders), 0, 1, 1, 0x0214, 0x0214, 1 | 8, 0)
    header += bytes([128, 48, 6, 125, 128, 0]) + struct.pack("<HII", 0, 0, 0)
    header += bytes([0, 64] + [32] * 62) + bytes([64] * 64)
    offset_sample = len(header) + len(orders) + 8
    offset_pattern = offset_sample + 80
    data = b""
    for row in range(ROWS):
        for channel in range(2):
            n = note_at(row, channel)
            if n is not None:
                data += bytes([(channel + 1) | 128, 1 | 2, 60 + n, 1])
        if row == ROWS - 1:
            data += bytes([2 | 128, 8, 3, 0])  # C00: pattern break
        data += b"\0"
    pattern = struct.pack("<HH", len(data), ROWS) + bytes(4) + data
    offset_data = offset_pattern + len(pattern)
    sample = b"IMPS" + pad(b"square.raw", 12) + bytes([0, 64, 1 | 16, 64]) + pad(b"square", 26)
    sample += bytes([1, 0]) + struct.pack("<IIII", len(SAMPLE), 0, len(SAMPLE), 8363)
    sample += struct.pack("<III", 0, 0, offset_data) + bytes(4)
    body = header + orders + struct.pack("<II", offset_sample, offset_pattern)
    return body + sample + pattern + SAMPLE


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, writer in (("mod", write_mod), ("s3m", write_s3m), ("xm", write_xm), ("it", write_it)):
        with open(os.path.join(out, "song." + name), "wb") as f:
            f.write(writer())


if __name__ == "__main__":
    main()

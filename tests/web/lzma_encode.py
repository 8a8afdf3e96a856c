#!/usr/bin/env python3
"""Encodes a file as a stand-alone LZMA stream with a real encoder, for the web stream tests.

usage: lzma_encode.py MODE INPUT OUTPUT

  sdk         lzma_alone e (the LZMA SDK's encoder; writes the real size, no end mark)
  sdk-eos     lzma_alone e -eos (end mark; it writes the size as unknown: patched to the real one)
  xz          xz --format=lzma, size bytes 5-12 patched to the real size
  xz-unknown  xz --format=lzma as written (size unknown: all ones, end mark)
  py-alone    Python lzma FORMAT_ALONE, size bytes patched
  py-raw      Python lzma FORMAT_RAW (LZMA1), with a 13-byte header put in front
"""
import lzma
import struct
import subprocess
import sys


def main(mode, source, target):
    with open(source, "rb") as f:
        payload = f.read()
    size = struct.pack("<Q", len(payload))
    if mode in ("sdk", "sdk-eos"):
        args = ["lzma_alone", "e", source, target] + (["-eos"] if mode == "sdk-eos" else [])
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if mode == "sdk-eos":
            with open(target, "r+b") as f:
                f.seek(5)
                f.write(size)
        return 0
    if mode in ("xz", "xz-unknown"):
        data = subprocess.run(["xz", "--format=lzma", "-c", source], check=True,
                              stdout=subprocess.PIPE).stdout
        if mode == "xz":
            data = data[:5] + size + data[13:]
    elif mode == "py-alone":
        data = lzma.compress(payload, format=lzma.FORMAT_ALONE)
        data = data[:5] + size + data[13:]
    elif mode == "py-raw":
        dict_size = 1 << 20
        lc, lp, pb = 3, 0, 2
        filters = [{"id": lzma.FILTER_LZMA1, "dict_size": dict_size, "lc": lc, "lp": lp, "pb": pb}]
        body = lzma.compress(payload, format=lzma.FORMAT_RAW, filters=filters)
        props = bytes([(pb * 5 + lp) * 9 + lc]) + struct.pack("<I", dict_size)
        data = props + size + body
    else:
        print(f"unknown mode {mode}", file=sys.stderr)
        return 2
    with open(target, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))

#!/usr/bin/env python3
"""Packs Data folders into the one-file form the data-folder fuzz target and the mutation test
read, and back: records of name, NUL, 4-byte little-endian size, bytes.

    pack_data_folder.py pack DATA_FOLDER OUT_FILE
    pack_data_folder.py unpack PACKED_FILE DATA_FOLDER
"""
import os
import struct
import sys

DATA_FILES = ("mainData", "level0", "level1", "sharedassets0.assets", "sharedassets1.assets",
              "sharedassets2.assets", "korva default resources")


def pack(files):
    """files: (name, bytes) pairs in order."""
    out = b""
    for name, data in files:
        out += name.encode() + b"\0" + struct.pack("<I", len(data)) + data
    return out


def unpack(packed):
    """The (name, bytes) pairs, as the fuzz target reads them: cut records keep what they have,
    names other than the Data files are skipped."""
    files = []
    at = 0
    while at < len(packed):
        end = packed.find(b"\0", at)
        if end < 0:
            break
        name = packed[at:end].decode("latin-1")
        at = end + 1
        if len(packed) - at < 4:
            break
        (size,) = struct.unpack_from("<I", packed, at)
        at += 4
        data = packed[at:at + size]
        at += len(data)
        if name in DATA_FILES:
            files.append((name, data))
    return files


def read_folder(folder):
    files = []
    for name in DATA_FILES:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                files.append((name, f.read()))
    return files


def write_folder(files, folder):
    os.makedirs(os.path.join(folder, "Managed"), exist_ok=True)
    for name in DATA_FILES:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            os.unlink(path)
    for name, data in files:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main(argv):
    if len(argv) == 4 and argv[1] == "pack":
        with open(argv[3], "wb") as f:
            f.write(pack(read_folder(argv[2])))
        return 0
    if len(argv) == 4 and argv[1] == "unpack":
        with open(argv[2], "rb") as f:
            write_folder(unpack(f.read()), argv[3])
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

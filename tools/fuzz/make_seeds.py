#!/usr/bin/env python3
"""Writes the seed corpus of one reader fuzz target (ReaderFuzz.cpp) into OUT_DIR.

    make_seeds.py READER OUT_DIR ROOT DATA_FOLDER...

A class name takes the object data of every object of that class in the Data folders
(korva-mkdata's output); the other readers take files that Debian's tools write (sox, oggenc,
lame, cjpeg, pnmtopng, xz), the sample's own files under ROOT and, for tracker modules, the
audio kit tests' song in each of its four kinds. Tools that are missing are
skipped.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "player", "mutation"))
from mutate_data_folders import SerializedLayout  # noqa: E402

CLASS_IDS = {"Texture2D": 28, "Cubemap": 89, "Mesh": 43, "AnimationClip": 74, "Font": 128,
             "Material": 21, "ParticleSystem": 198, "TerrainData": 156, "AudioClip": 83,
             "NavMeshSettings": 196, "AssetBundle": 142}


def run(args, **kwargs):
    try:
        kwargs.setdefault("stdout", subprocess.DEVNULL)  # pnmtopng writes its picture there
        subprocess.run(args, check=True, stderr=subprocess.DEVNULL, **kwargs)
        return True
    except (OSError, subprocess.CalledProcessError):
        return False


def object_seeds(class_id, folders, out):
    count = 0
    for folder in folders:
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                data = f.read()
            layout = SerializedLayout(data)
            if not layout.ok:
                continue
            for entry in layout.objects(class_id):
                start, size = layout.data_range(entry)
                with open(os.path.join(out, "%s-%d" % (name, entry[1])), "wb") as f:
                    f.write(data[start:start + size])
                count += 1
    return count


def u32be(value):
    return struct.pack(">I", value)


def web_file(payload, compressed):
    """A web data file of one level holding payload, version 3."""
    directory = u32be(1) + b"level0\0" + u32be(4 + 7 + 8) + u32be(len(payload))
    body = directory + payload
    fields = u32be(1) + u32be(1) + u32be(0) + u32be(len(body))
    head = (b"KorvaWeb\0" if compressed else b"KorvaRaw\0") + u32be(3) + b"3.5.1f2\0" * 2
    head += u32be(0)
    size = len(head) + 4 + len(fields) + 8
    if compressed:
        body = lzma_alone(body)
    return head + u32be(size) + fields + u32be(size + len(body)) + u32be(0x12345678) + body


def lzma_alone(data):
    import lzma
    packed = lzma.compress(data, format=lzma.FORMAT_ALONE)
    return packed[:5] + struct.pack("<Q", len(data)) + packed[13:]


def main(argv):
    reader, out, root, folders = argv[1], argv[2], argv[3], argv[4:]
    os.makedirs(out, exist_ok=True)
    sample = os.path.join(root, "content", "sample")
    if reader in CLASS_IDS:
        object_seeds(CLASS_IDS[reader], folders, out)
        return 0
    tmp = tempfile.mkdtemp(prefix="korva-seeds-")
    try:
        if reader == "shader":
            for name in os.listdir(sample):
                if name.endswith(".shader"):
                    shutil.copy(os.path.join(sample, name), out)
        elif reader in ("png", "jpeg"):
            ppm = os.path.join(tmp, "p.ppm")
            with open(ppm, "wb") as f:
                f.write(b"P6 5 3 255\n" + bytes(range(45)))
            pgm = os.path.join(tmp, "g.pgm")
            with open(pgm, "wb") as f:
                f.write(b"P5 4 4 255\n" + bytes(range(0, 256, 16)))
            for source in (ppm, pgm):
                base = os.path.join(out, os.path.basename(source))
                if reader == "png":
                    with open(base + ".png", "wb") as f:
                        run(["pnmtopng", source], stdout=f)
                else:
                    run(["cjpeg", "-outfile", base + ".jpg", source])
                    run(["cjpeg", "-progressive", "-outfile", base + ".p.jpg", source])
            if reader == "png":
                for name in os.listdir(sample):
                    if name.endswith(".png"):
                        shutil.copy(os.path.join(sample, name), out)
        elif reader in ("wav", "aiff", "vorbis", "mpeg"):
            wav = os.path.join(tmp, "tone.wav")
            run(["sox", "-n", "-r", "8000", "-c", "1", "-b", "16", wav, "synth", "0.1", "sine",
                 "440"])
            if reader == "wav":
                for bits, channels in ((8, 1), (16, 2), (24, 1), (32, 1)):
                    run(["sox", "-n", "-r", "8000", "-c", str(channels), "-b", str(bits),
                         os.path.join(out, "tone-%d-%d.wav" % (bits, channels)), "synth", "0.05",
                         "sine", "440"])
                for channels in (1, 2):
                    run(["sox", "-n", "-r", "8000", "-c", str(channels), "-e", "ima-adpcm",
                         os.path.join(out, "tone-ima-%d.wav" % channels), "synth", "0.05",
                         "sine", "440"])
            elif reader == "aiff":
                for bits in (8, 16):
                    run(["sox", "-n", "-r", "8000", "-c", "1", "-b", str(bits),
                         os.path.join(out, "tone-%d.aiff" % bits), "synth", "0.05", "sine",
                         "440"])
            elif reader == "vorbis":
                run(["oggenc", "-Q", "-o", os.path.join(out, "tone.ogg"), wav])
            else:
                run(["lame", "--silent", wav, os.path.join(out, "tone.mp3")])
        elif reader == "tracker":
            run([sys.executable, os.path.join(root, "tests", "audiokit", "make_tracker_modules.py"),
                 out])
        elif reader == "webstream":
            payload = bytes(range(256)) * 4
            for compressed in (False, True):
                with open(os.path.join(out, "level-%d" % compressed), "wb") as f:
                    f.write(web_file(payload, compressed))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

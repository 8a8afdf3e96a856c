# The frames korva-player captured of capture.txt against numpy: for every frame the fixture
# logged (its number and the real time since the animations started), the fading sprite's centre
# pixel is the linear fade from white to black at that time, as the 5-6-5 screen shows it (the
# vertex colour's byte, each channel cut to its top 5 or 6 bits and widened again), within 1/255; the
# scaled sprite's lit run on its middle row is 100 pixels times the BackOut curve's scale from 1
# to 3, within one pixel. Arguments: the player's output, the capture folder.
import os
import re
import sys
import zlib
import numpy as np

F = np.float32
WIDTH, HEIGHT = 640, 960
FADE_PIXEL = (320 - 150, HEIGHT - (480 + 200))   # x, row from the top
SCALE_ROW = HEIGHT - (480 - 200)
SIZE = 100.0


def read_png(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG: ' + path
    pos, chunks = 8, b''
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], 'big')
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, color = int.from_bytes(body[0:4], 'big'), int.from_bytes(body[4:8], 'big'), body[9]
        elif kind == b'IDAT':
            chunks += body
        pos += 12 + length
    channels = 4 if color == 6 else 3
    raw = np.frombuffer(zlib.decompress(chunks), dtype=np.uint8)
    stride = width * channels
    rows = np.zeros((height, stride), dtype=np.int32)
    previous = np.zeros(stride, dtype=np.int32)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], line[1:].astype(np.int32)
        if kind == 0:
            out = row
        elif kind == 2:
            out = (row + previous) & 255
        else:
            out = np.zeros(stride, dtype=np.int32)
            for x in range(stride):
                a = out[x - channels] if x >= channels else 0
                b = previous[x]
                c = previous[x - channels] if x >= channels else 0
                if kind == 1:
                    p = a
                elif kind == 3:
                    p = (a + b) // 2
                else:
                    pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                    p = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                out[x] = (row[x] + p) & 255
        rows[y] = out
        previous = out
    return rows.reshape(height, width, channels)


def shown(value, bits):
    byte = int(float(F(value)) * 255.0 + 0.5)
    q = byte >> (8 - bits)
    return (q << (8 - bits)) | (q >> (2 * bits - 8))


def back_out(t):
    s = float(F(1.70158))
    u = float(F(t - 1.0))
    return float(F(u * u * ((s + 1) * u + s) + 1))


def main():
    log, folder = sys.argv[1], sys.argv[2]
    lines = re.findall(r'animation-capture frame=(\d+) elapsed=([0-9.eE+-]+)', open(log).read())
    assert len(lines) >= 30, 'too few logged frames: %d' % len(lines)
    checked = 0
    for frame, elapsed in lines:
        # The first captured frame is the player's frame 0.
        path = os.path.join(folder, 'frame-%05d.png' % (int(frame) + 1))
        if not os.path.exists(path):
            continue
        e = float(F(elapsed))
        image = read_png(path)
        value = max(0.0, 1.0 - e) if e < 1 else 0.0
        want = (shown(value, 5), shown(value, 6), shown(value, 5))
        seen = tuple(int(v) for v in image[FADE_PIXEL[1], FADE_PIXEL[0], :3])
        assert all(abs(s - w) <= 1 for s, w in zip(seen, want)), \
            'frame %s at %.4f s: fade pixel %s, predicted %s' % (frame, e, seen, want)
        scale = 1 + 2 * back_out(e) if e < 1 else 3.0
        lit = np.where(image[SCALE_ROW, :, 0] > 128)[0]
        extent = lit.max() - lit.min() + 1 if len(lit) else 0
        assert abs(extent - SIZE * scale) <= 1, \
            'frame %s at %.4f s: scaled run %d pixels, predicted %.2f' % (frame, e, extent, SIZE * scale)
        checked += 1
    assert checked >= 30, 'too few frames checked: %d' % checked
    print('capture: %d frames match the fade and the BackOut scale' % checked)


main()

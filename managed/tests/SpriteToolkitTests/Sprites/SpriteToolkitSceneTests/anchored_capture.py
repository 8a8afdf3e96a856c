# The anchored cube of capture.txt in korva-player's last captured frame: numpy builds the
# orthographic camera's view and projection, places the cube where its anchoring puts it (the
# screen point 50 pixels from the right and 30 from the top, 10 units in front), projects its
# corners and compares the predicted centre with the centre of the red pixels (within a pixel).
# Arguments: the PNG, then the frame's width and height.
import sys
import zlib
import numpy as np


def read_png(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, chunks, header = 8, b'', None
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], 'big')
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            header = body
        elif kind == b'IDAT':
            chunks += body
        pos += 12 + length
    width, height = int.from_bytes(header[0:4], 'big'), int.from_bytes(header[4:8], 'big')
    assert header[8] == 8 and header[9] == 6, 'expected 8-bit RGBA'
    raw = np.frombuffer(zlib.decompress(chunks), dtype=np.uint8)
    stride = width * 4
    rows = np.zeros((height, stride), dtype=np.int32)
    previous = np.zeros(stride, dtype=np.int32)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], line[1:].astype(np.int32)
        out = np.zeros(stride, dtype=np.int32)
        for x in range(stride):
            a = out[x - 4] if x >= 4 else 0
            b = previous[x]
            c = previous[x - 4] if x >= 4 else 0
            if kind == 0:
                p = 0
            elif kind == 1:
                p = a
            elif kind == 2:
                p = b
            elif kind == 3:
                p = (a + b) // 2
            else:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                p = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            out[x] = (row[x] + p) & 255
        rows[y] = out
        previous = out
    return rows.reshape(height, width, 4)


path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
size, near, far, eye = 5.0, 0.3, 100.0, np.array([0.0, 0.0, -10.0])
aspect = width / height
view = np.eye(4)
view[:3, 3] = -eye
view[2, :] *= -1
proj = np.diag([1 / (size * aspect), 1 / size, -2 / (far - near), 1.0])
proj[2, 3] = -(far + near) / (far - near)
to_screen = lambda p: ((proj @ view @ np.append(p, 1))[:2] + 1) / 2 * [width, height]
# the anchored centre: the screen point (width - 50, height - 30) at distance 10
ndc = np.array([(width - 50) / width * 2 - 1, (height - 30) / height * 2 - 1])
centre = np.linalg.inv(view) @ np.array([ndc[0] * size * aspect, ndc[1] * size, -10.0, 1.0])
corners = [centre[:3] + 0.25 * np.array([sx, sy, sz]) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
predicted = np.mean([to_screen(c) for c in corners], axis=0)

image = read_png(path)
assert image.shape[:2] == (height, width), 'frame is %dx%d' % (image.shape[1], image.shape[0])
red = (image[:, :, 0] > 200) & (image[:, :, 1] < 60) & (image[:, :, 2] < 60)
ys, xs = np.nonzero(red)
assert len(xs) > 0, 'no red pixel in the frame'
seen = np.array([xs.mean() + 0.5, height - (ys.mean() + 0.5)])
print('cube centre predicted %.2f, %.2f, seen %.2f, %.2f (%d pixels)' % (predicted[0], predicted[1], seen[0], seen[1], len(xs)))
sys.exit(0 if np.all(np.abs(predicted - seen) <= 1.0) else 1)

# korva-player's captured frames of atlas-capture.txt (decoded by ImageMagick into numpy): every
# animated sprite shows the colours of its play order (forwards red, green, blue, white; ping-pong
# on to white and back to red; from the end white to red), each frame of the animation for
# exactly 3 captures (10 fps on the 30 fps virtual clock) once the first has shown, the last one
# held; the batched sprite of each row draws the same pixels as the standalone one in every
# capture; and the trimmed picture's yellow quad covers exactly the rectangle its extent scale
# and corner factors give (filtering blends a rim of half a texel, two pixels, at every
# edge). Arguments: the capture folder and the number of frames.
import os
import subprocess
import sys

import numpy as np

WIDTH, HEIGHT = 640, 960
COLOURS = {(255, 0, 0): 'R', (0, 255, 0): 'G', (0, 0, 255): 'B', (255, 255, 255): 'W'}
# rows of the scene: world centre (x, y) of the standalone sprite; the batched one is 100 right
ROWS = {'forward': ((-200, 300), 'RGBW'), 'ping-pong': ((-200, 150), 'RGBWBGR'),
        'reversed': ((-200, 0), 'WBGR')}
SIDE = 64
RIM = 2  # half a texel of the 16-texel cells drawn 64 pixels wide


def frame(path):
    raw = subprocess.run(['convert', path, '-depth', '8', 'rgba:-'], check=True,
                         capture_output=True).stdout
    return np.frombuffer(raw, dtype=np.uint8).reshape(HEIGHT, WIDTH, 4)[::-1, :, :3]  # row 0: bottom


def block(image, centre):
    x, y = WIDTH // 2 + centre[0] - SIDE // 2, HEIGHT // 2 + centre[1] - SIDE // 2
    return image[y:y + SIDE, x:x + SIDE]


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    images = [frame(os.path.join(folder, 'frame-%05d.png' % i)) for i in range(1, count + 1)]
    failures = []
    for name, (centre, order) in ROWS.items():
        shown = []
        for i, image in enumerate(images):
            own = block(image, centre)
            batched = block(image, (centre[0] + 100, centre[1]))
            if not np.array_equal(own, batched):
                failures.append('%s: capture %d: batched differs in %d pixels' %
                                (name, i + 1, int(np.any(own != batched, axis=2).sum())))
            # inside the two-pixel rim where the filter blends a cell with the atlas's padding
            colours = {tuple(int(v) for v in c) for c in own[RIM:-RIM, RIM:-RIM].reshape(-1, 3)}
            if len(colours) != 1 or next(iter(colours)) not in COLOURS:
                failures.append('%s: capture %d: not one cell colour: %s' % (name, i + 1, sorted(colours)[:4]))
                shown.append('?')
                continue
            shown.append(COLOURS[next(iter(colours))])
        runs = []
        for c in shown:
            if runs and runs[-1][0] == c:
                runs[-1][1] += 1
            else:
                runs.append([c, 1])
        seen = ''.join(c for c, _ in runs)
        lengths = [n for _, n in runs]
        print('%s: %s' % (name, ' '.join('%s%d' % (c, n) for c, n in runs)))
        if seen != order:
            failures.append('%s: shows %s, expected %s' % (name, seen, order))
        elif lengths[0] < 3 or any(n != 3 for n in lengths[1:-1]) or lengths[-1] < 3:
            failures.append('%s: frames last %s captures, expected 3 each' % (name, lengths))
    # The trimmed picture: 32 x 32 with margins 8 left, 4 top, 12 bottom, drawn 128 x 128 at
    # (200, 300): its kept part spans x -32 .. 64 and y -16 .. 48 about the centre.
    last = images[-1]
    drawn = np.any(last != 0, axis=2)
    drawn[:, :WIDTH // 2] = False  # the animated rows are on the left half
    ys, xs = np.nonzero(drawn)
    expected = (WIDTH // 2 + 200 - 32, WIDTH // 2 + 200 + 64, HEIGHT // 2 + 300 - 16, HEIGHT // 2 + 300 + 48)
    got = (int(xs.min()), int(xs.max()) + 1, int(ys.min()), int(ys.max()) + 1) if len(xs) else None
    print('trimmed quad columns %s..%s rows %s..%s' % (got if got else ('-',) * 4))
    inner = last[expected[2] + RIM:expected[3] - RIM, expected[0] + RIM:expected[1] - RIM]
    if got != expected or drawn.sum() != 96 * 64 or not np.all(inner == (255, 255, 0)):
        failures.append('trimmed quad covers %s (%d pixels), expected %s in yellow' %
                        (got, int(drawn.sum()), expected))
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()

# Reads korva-player's captured frames of the pinch level: the green soldier stays near the middle
# of the view as the camera follows its walk, and it is drawn larger once the spread has narrowed
# the field of view. Arguments: the capture folder, the player's log.
import sys
import numpy as np
from PIL import Image

folder, log = sys.argv[1], sys.argv[2]


def soldier(frame):
    image = np.asarray(Image.open("%s/frame-%05d.png" % (folder, frame)).convert("RGB")).astype(int)
    r, g, b = image[:, :, 0], image[:, :, 1], image[:, :, 2]
    ys, xs = np.nonzero((g > 60) & (g > 2 * r) & (g > 2 * b))
    if len(xs) == 0:
        sys.exit("frame %d: the soldier is not in view" % frame)
    return image.shape[1], xs.min(), xs.max()


width, left0, right0 = soldier(60)
_, left1, right1 = soldier(230)
for frame, left, right in ((60, left0, right0), (230, left1, right1)):
    middle = (left + right) / 2.0
    if abs(middle - width / 2.0) > 0.15 * width:
        sys.exit("frame %d: the soldier at x %.0f is not followed (view %d wide)" % (frame, middle, width))
grown = (right1 - left1 + 1) / float(right0 - left0 + 1)
if grown < 1.3:
    sys.exit("the soldier grew only %.2f times: the view did not narrow" % grown)
text = open(log).read()
if "events" not in text:
    sys.exit("the player did not report its touch script")
print("followed, and drawn %.2f times wider after the spread" % grown)

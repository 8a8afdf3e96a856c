# Replays an item list's glide after a release in float32: the speed loses friction's share per
# update, a position beyond an end springs back with the 0.166 s time constant (its speed damped
# by the overscroll), slow speeds stop, positions within 0.0001 of 0 become 0, and the list comes
# to rest inside [0, 1.001]. Reads "fraction speed limit friction" and then one real-time step a
# line; prints the position after each step.
import sys
import numpy as np

f32 = np.float32
first = sys.stdin.readline().split()
sf, speed, limit, friction = (f32(float(v)) for v in first)
gliding = True
for line in sys.stdin:
    line = line.strip()
    if not line:
        continue
    dt = f32(float(line))
    if gliding:
        speed = f32(speed - speed * friction)
        if sf < 0:
            sf = f32(sf - sf * f32(1.0) * f32(dt / f32(0.166)))
            speed = f32(speed * np.clip(f32(sf / limit + f32(1)), f32(0), f32(1)))
        elif sf > 1:
            sf = f32(sf - (sf - f32(1)) * f32(1.0) * f32(dt / f32(0.166)))
            speed = f32(speed * np.clip(f32(f32(1) - (sf - f32(1)) / limit), f32(0), f32(1)))
        if abs(speed) < f32(0.0001):
            speed = f32(0)
            if f32(-0.0001) < sf < f32(0.0001):
                sf = f32(np.clip(sf, f32(0), f32(1)))
        sf = f32(sf + speed)
        if f32(0) <= sf <= f32(1.001) and speed == 0:
            gliding = False
    print(repr(float(sf)))

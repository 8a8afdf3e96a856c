#!/usr/bin/env python3
"""Independent oracle for the frame and fixed clocks: the per-frame advance rules (first frame
after a restart, the resume step, the maximum-timestep cap, the minimum step, the scale-1 path
and the re-based scaled path) and the fixed-step loop, written from their definitions with
single-precision values rounded through struct.

Prints one line per frame:
  "<real seconds> <time scale> <resumed 0|1> <frame time> <delta bits> <smooth delta bits> <steps>"
Doubles are printed with repr, so they read back exactly.
"""
import struct


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def f32_bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


FIXED_DELTA = f32(0.02)
MAXIMUM_STEP = f32(1.0 / 3.0)

# (real seconds before the frame, time scale, resumed before the frame)
FRAMES = [
    (0.0, 1.0, 0), (0.0, 1.0, 0), (0.016, 1.0, 0), (0.017, 1.0, 0), (0.0166, 1.0, 0),
    (2.0, 1.0, 0), (0.1, 0.5, 0), (0.1, 0.5, 0), (0.000001, 0.5, 0), (0.05, 2.0, 0),
    (1.0, 3.0, 0), (0.1, 0.0, 0), (0.000002, 0.0, 0), (0.033, 1.0, 0), (40.0, 1.0, 1),
    (0.02, 1.0, 0), (0.4, 1.0, 0), (0.25, 0.25, 0), (0.0, 1.0, 0), (0.021, 1.0, 0),
]


class Clocks:
    def __init__(self, real):
        self.real = real
        self.cur = self.last = 0.0
        self.delta = f32(0.02)
        self.smooth = 0.0
        self.fixed_cur = 0.0
        self.first_frame = self.first_resume = self.first_fixed = True
        self.zero = real

    def finish(self):
        if self.smooth == 0.0:
            self.smooth = self.delta
        else:
            self.smooth = f32(f32(f32(0.2) * self.delta) + f32(f32(0.8) * self.smooth))

    def advance_to(self, t):
        self.last = self.cur
        self.cur = t
        self.delta = f32(t - self.last) if t != 0.0 else f32(0.02)
        self.finish()
        self.zero = self.real - self.cur

    def update(self, scale):
        if self.first_frame:
            self.first_frame = False
            return
        if self.first_resume:
            self.first_resume = False
            self.advance_to(self.cur + scale * 0.02)
            return
        now = self.real - self.zero
        elapsed = now - self.cur
        if elapsed > MAXIMUM_STEP:
            self.advance_to(self.cur + MAXIMUM_STEP * scale)
        elif elapsed < 0.00001:
            self.advance_to(self.cur + 0.00001)
        elif abs(f32(scale - 1.0)) < f32(1e-6):
            self.last = self.cur
            self.cur = now
            self.delta = f32(elapsed)
            self.finish()
        else:
            self.advance_to(self.cur + scale * elapsed)

    def fixed_steps(self):
        steps = 0
        while True:
            if self.fixed_cur + FIXED_DELTA > self.cur and not self.first_fixed:
                return steps
            if not self.first_fixed:
                self.fixed_cur += FIXED_DELTA
            self.first_fixed = False
            steps += 1


clocks = Clocks(real=100.0)
for advance, scale, resumed in FRAMES:
    scale = f32(scale)
    clocks.real += advance
    if resumed:
        clocks.first_resume = True
    clocks.update(scale)
    steps = clocks.fixed_steps()
    print(repr(advance), repr(scale), resumed, repr(clocks.cur), f32_bits(clocks.delta),
          f32_bits(clocks.smooth), steps)

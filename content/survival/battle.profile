# The battle plays on a phone-sized screen of one pixel a point: the same points for the taps,
# a quarter of the pixels to draw.
scale 1

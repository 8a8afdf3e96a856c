#!/usr/bin/env python3
"""Independent oracle for the instance-id map: Robert Jenkins' 32-bit integer hash with its six
constants and the triangular probe sequence, computed from the published definition.

Prints one line per id: "<id> <hash> <first probe buckets...>" for a table of 131072 buckets.
"""

M = 0xFFFFFFFF


def jenkins(a):
    a &= M
    a = (a + 0x7ED55D16 + (a << 12)) & M
    a = (a ^ 0xC761C23C ^ (a >> 19)) & M
    a = (a + 0x165667B1 + (a << 5)) & M
    a = ((a + 0xD3A2646C) ^ (a << 9)) & M
    a = (a + 0xFD7046C5 + (a << 3)) & M
    a = (a ^ 0xB55A4F09 ^ (a >> 16)) & M
    return a


def probes(h, buckets, count):
    index = h & (buckets - 1)
    out = [index]
    for k in range(1, count):
        index = (index + k) % buckets
        out.append(index)
    return out


ids = [-12, -14, -10002, 2, 10002, 1, 0, 2147483646, -2147483648, -2]
for i in ids:
    h = jenkins(i)
    print(i, h, *probes(h, 131072, 5))

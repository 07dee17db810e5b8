#!/usr/bin/env python3
"""Draws the app's logo mark and writes assets/images/logo.png (512) and logo_192.png (192),
and the desktop icons runner/platform/linux/icons/vermilux-studio-{48,128,256}.png.

The mark is a rounded square with a violet-to-teal gradient carrying a
V-shaped graph: two strokes joined at the bottom, a node at each end.
Shapes are signed distance fields, so every size is drawn sharp and
antialiased without supersampling. Standard library only.
"""

import math
import os
import struct
import sys
import zlib

VIOLET = (0x8B, 0x5C, 0xF6)
TEAL = (0x2D, 0xD4, 0xBF)
INK = (0xF4, 0xF6, 0xF8)
HOLE = (0x16, 0x18, 0x1D)

# Geometry on a 512 grid.
CORNER = 116.0
STROKE = 26.0  # half width of the strokes
NODE = 46.0  # node radius
NODE_HOLE = 20.0
LEFT_TOP = (150.0, 162.0)
RIGHT_TOP = (362.0, 162.0)
BOTTOM = (256.0, 372.0)


def rounded_box(px, py, half, radius):
    qx = abs(px) - half + radius
    qy = abs(py) - half + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def coverage(distance, scale):
    # Distance in grid units; one output pixel spans 1/scale of them.
    return min(max(0.5 - distance * scale, 0.0), 1.0)


def mix(under, over, alpha):
    return tuple(u + (o - u) * alpha for u, o in zip(under, over))


def render(size):
    scale = size / 512.0
    rows = []
    for y in range(size):
        row = bytearray([0])  # filter type none
        for x in range(size):
            gx = (x + 0.5) / scale
            gy = (y + 0.5) / scale
            box = rounded_box(gx - 256.0, gy - 256.0, 256.0, CORNER)
            alpha = coverage(box, scale)
            t = min(max((gx + gy) / 1024.0, 0.0), 1.0)
            colour = mix(VIOLET, TEAL, t)
            strokes = min(segment(gx, gy, LEFT_TOP, BOTTOM), segment(gx, gy, RIGHT_TOP, BOTTOM)) - STROKE
            nodes = min(math.hypot(gx - px, gy - py) for px, py in (LEFT_TOP, RIGHT_TOP, BOTTOM))
            colour = mix(colour, INK, coverage(min(strokes, nodes - NODE), scale))
            colour = mix(colour, HOLE, coverage(nodes - NODE_HOLE, scale))
            row += bytes(int(round(c)) for c in colour)
            row.append(int(round(alpha * 255)))
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9))
            + chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "assets", "images")
    os.makedirs(out, exist_ok=True)
    for size, name in ((512, "logo.png"), (192, "logo_192.png")):
        with open(os.path.join(out, name), "wb") as handle:
            handle.write(png(size, render(size)))
    icons = os.path.join(root, "runner", "platform", "linux", "icons")
    os.makedirs(icons, exist_ok=True)
    for size in (48, 128, 256):
        with open(os.path.join(icons, "vermilux-studio-%d.png" % size), "wb") as handle:
            handle.write(png(size, render(size)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Draws the game's icon, a yellow bus on a blue tile, as PNG files.

Every size is drawn from the same shapes at its own resolution (not scaled
from a large bitmap), so small sizes stay sharp. The output depends only on
this file: no timestamps or text chunks are written, so two runs give the
same bytes.

    make_icon.py --out DIR [--sizes 16,32,48,64,128,256]

writes DIR/NxN/apps/busway.png for each size (the icon theme's layout).
"""
import argparse
import math
import pathlib
import struct
import sys
import zlib

# Shapes in a unit square, y down, drawn in order: (signed distance, colour).
# A distance is negative inside the shape; the pixel's coverage comes from
# the distance at its centre, which antialiases every edge alike.


def rounded_box(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return d, (x0 - r, y0 - r, x1 + r, y1 + r)


def circle(cx, cy, r):
    return (lambda x, y: math.hypot(x - cx, y - cy) - r), (cx - r, cy - r, cx + r, cy + r)


def within(shape, clip):
    """The part of shape inside clip."""
    (d, box), (c, _) = shape, clip
    return (lambda x, y: max(d(x, y), c(x, y))), box


def colour(hex_rgb):
    return tuple(int(hex_rgb[i:i + 2], 16) / 255 for i in (0, 2, 4))


TILE = rounded_box(0.04, 0.04, 0.96, 0.96, 0.18)
BODY = rounded_box(0.10, 0.26, 0.90, 0.74, 0.07)
SHAPES = [
    (TILE, colour("2466b0")),
    (within(rounded_box(0.0, 0.78, 1.0, 1.0, 0.0), TILE), colour("4a4f57")),   # the road
    (rounded_box(0.10, 0.865, 0.22, 0.885, 0.0), colour("e8e8e8")),            # lane marks
    (rounded_box(0.44, 0.865, 0.56, 0.885, 0.0), colour("e8e8e8")),
    (rounded_box(0.78, 0.865, 0.90, 0.885, 0.0), colour("e8e8e8")),
    (BODY, colour("f7b500")),
    (within(rounded_box(0.0, 0.56, 1.0, 0.61, 0.0), BODY), colour("d63a2f")),  # the stripe
    (rounded_box(0.16, 0.33, 0.29, 0.49, 0.02), colour("bfe6ff")),             # side windows
    (rounded_box(0.33, 0.33, 0.46, 0.49, 0.02), colour("bfe6ff")),
    (rounded_box(0.50, 0.33, 0.60, 0.49, 0.02), colour("bfe6ff")),
    (rounded_box(0.64, 0.33, 0.72, 0.69, 0.02), colour("7fb4d9")),             # the door
    (rounded_box(0.76, 0.33, 0.86, 0.52, 0.025), colour("bfe6ff")),            # the windscreen
    (circle(0.86, 0.655, 0.022), colour("fff3b0")),                           # the headlight
    (circle(0.28, 0.75, 0.085), colour("202226")),                            # wheels
    (circle(0.70, 0.75, 0.085), colour("202226")),
    (circle(0.28, 0.75, 0.035), colour("b8bcc4")),
    (circle(0.70, 0.75, 0.035), colour("b8bcc4")),
]


def render(size):
    """RGBA rows of the icon at size x size pixels."""
    rgba = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]  # premultiplied
    for (distance, (x0, y0, x1, y1)), (r, g, b) in SHAPES:
        margin = 1.0 / size
        cols = range(max(0, int((x0 - margin) * size)), min(size, int(math.ceil((x1 + margin) * size))))
        rows = range(max(0, int((y0 - margin) * size)), min(size, int(math.ceil((y1 + margin) * size))))
        for py in rows:
            y = (py + 0.5) / size
            for px in cols:
                a = min(max(0.5 - distance((px + 0.5) / size, y) * size, 0.0), 1.0)
                if a == 0.0:
                    continue
                p = rgba[py * size + px]
                keep = 1.0 - a
                p[0], p[1], p[2], p[3] = r * a + p[0] * keep, g * a + p[1] * keep, b * a + p[2] * keep, a + p[3] * keep
    rows = []
    for py in range(size):
        row = bytearray([0])  # filter: none
        for p in rgba[py * size:(py + 1) * size]:
            alpha = p[3]
            straight = [c / alpha if alpha > 0 else 0.0 for c in p[:3]]
            row += bytes(int(v * 255 + 0.5) for v in (*straight, alpha))
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


def main(argv):
    parser = argparse.ArgumentParser(description="Draw the game's icon as PNG files.")
    parser.add_argument("--out", required=True, type=pathlib.Path, help="icon theme folder to write into")
    parser.add_argument("--sizes", default="16,32,48,64,128,256", help="comma-separated pixel sizes")
    args = parser.parse_args(argv)
    try:
        sizes = [int(s) for s in args.sizes.split(",")]
    except ValueError:
        parser.error(f"--sizes: '{args.sizes}' is not a comma-separated list of whole numbers")
    if any(s < 8 or s > 1024 for s in sizes):
        parser.error(f"--sizes: every size must be 8 to 1024 pixels, got '{args.sizes}'")
    for size in sizes:
        target = args.out / f"{size}x{size}" / "apps" / "busway.png"
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(png(size, render(size)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

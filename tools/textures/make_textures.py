#!/usr/bin/env python3
"""Writes the garage's decoration textures to content/Textures/ as small PNGs.

    python3 tools/textures/make_textures.py            # writes the images
    python3 tools/textures/make_textures.py --check    # fails if any image is stale

Body textures are a bus colour with a waist stripe (four per bus); flags,
patterns and number plates are shared by the three buses; the two weather
badges are the driving screen's. Every image is
32 x 32 RGB, drawn from the formulas below.

Standard library only; the output is deterministic (fixed zlib level, no
timestamps or other metadata).
"""
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "content" / "Textures"
SIZE = 32

# Per bus, the colours of its four body textures (body, stripe).
BODIES = {
    "Bus01": [((230, 190, 40), (40, 40, 40)), ((200, 40, 40), (250, 250, 250)),
              ((40, 110, 200), (250, 210, 40)), ((40, 160, 80), (250, 250, 250))],
    "Bus02": [((245, 245, 245), (30, 90, 180)), ((250, 130, 20), (40, 40, 40)),
              ((120, 40, 160), (240, 200, 60)), ((30, 30, 30), (220, 40, 40))],
    "Bus03": [((60, 180, 200), (250, 250, 250)), ((210, 60, 120), (30, 30, 30)),
              ((170, 170, 170), (20, 120, 60)), ((250, 220, 120), (140, 60, 20))],
}


def body(colours):
    base, stripe = colours
    return lambda x, y: stripe if 18 <= y < 22 else base


def flag(n):
    reds, white, blue, green, yellow = (200, 30, 40), (250, 250, 250), (30, 60, 160), (20, 130, 60), (250, 210, 30)
    if n == 0:  # three vertical bands
        return lambda x, y: (green, white, reds)[min(x * 3 // SIZE, 2)]
    if n == 1:  # three horizontal bands
        return lambda x, y: (reds, white, blue)[min(y * 3 // SIZE, 2)]
    if n == 2:  # a cross
        return lambda x, y: white if 12 <= x < 18 or 13 <= y < 19 else reds
    return lambda x, y: yellow if x + y < SIZE else blue  # a diagonal


def pattern(n):
    dark, light = (40, 40, 60), (220, 220, 230)
    if n == 0:  # checks
        return lambda x, y: dark if (x // 4 + y // 4) % 2 else light
    if n == 1:  # diagonal stripes
        return lambda x, y: dark if (x + y) // 4 % 2 else light
    if n == 2:  # dots
        return lambda x, y: dark if (x % 8 - 4) ** 2 + (y % 8 - 4) ** 2 <= 4 else light
    return lambda x, y: dark if abs((x % 8) - 4) == y % 8 // 2 else light  # zigzag


def plate(n):
    ground = [(250, 250, 250), (250, 210, 40), (40, 80, 170)][n]
    ink = (20, 20, 20) if n < 2 else (250, 250, 250)

    def px(x, y):
        if x < 2 or x >= SIZE - 2 or y < 8 or y >= SIZE - 8:
            return ink if 6 <= y < SIZE - 6 else (0, 0, 0)
        # Three blocks of "characters".
        return ink if 12 <= y < 20 and x % 8 in (3, 4, 5) else ground
    return px


def weather(rain):
    """The driving screen's weather badge: a sun, or a cloud with rain."""
    import math
    c = SIZE / 2 - 0.5

    def sun(x, y):
        r = math.hypot(x - c, y - c)
        if r <= 7:
            return (250, 200, 40)
        a = math.atan2(y - c, x - c)
        if 9 <= r <= 13 and abs(math.sin(4 * a)) < 0.22:
            return (250, 170, 30)
        return (90, 160, 230)

    def cloud(x, y):
        lobes = ((11, 12, 6), (18, 10, 7), (23, 14, 5), (16, 15, 6))
        if any((x - cx) ** 2 + (y - cy) ** 2 <= rr * rr for cx, cy, rr in lobes) and y <= 19:
            return (225, 230, 240)
        if 21 <= y <= 28 and x % 6 == (y // 2) % 6 and 6 <= x <= 26:
            return (90, 170, 250)
        return (70, 85, 110)
    return cloud if rain else sun


def images():
    out = {}
    for bus, variants in BODIES.items():
        for k, colours in enumerate(variants):
            out[f"{bus}_Body_{k}"] = body(colours)
    for k in range(4):
        out[f"Flag_{k}"] = flag(k)
        out[f"Pattern_{k}"] = pattern(k)
    for k in range(3):
        out[f"Plate_{k}"] = plate(k)
    out["Weather_Day"] = weather(False)
    out["Weather_Rain"] = weather(True)
    return out


def png(pixel):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + bytes(c for x in range(SIZE) for c in pixel(x, y)) for y in range(SIZE))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main(argv):
    files = {OUT / f"{name}.png": png(pixel) for name, pixel in images().items()}
    if "--check" in argv:
        stale = [p for p, data in files.items() if not p.exists() or p.read_bytes() != data]
        if stale:
            print(f"{stale[0].relative_to(ROOT)} is stale: run tools/textures/make_textures.py", file=sys.stderr)
            return 1
        return 0
    OUT.mkdir(parents=True, exist_ok=True)
    for path, data in files.items():
        path.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

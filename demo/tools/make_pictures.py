#!/usr/bin/env python3
"""Writes the demo's pictures (8-bit Windows bitmaps) into demo/Graph. Deterministic: run it again after
changing a picture and commit the result."""
import math
import os
import struct

KEY = (0, 255, 0)  # the colour key of the sprites


def write_bmp(path, width, height, palette, pixel):
    """pixel(x, y) -> palette index, y = 0 the top row."""
    stride = (width + 3) & ~3
    rows = bytearray()
    for y in range(height - 1, -1, -1):  # bottom row first
        row = bytes(pixel(x, y) for x in range(width))
        rows += row + bytes(stride - width)
    pal = bytearray()
    for r, g, b in palette + [(0, 0, 0)] * (256 - len(palette)):
        pal += bytes((b, g, r, 0))
    offset = 14 + 40 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(header + info + pal + rows)


def sky(path):
    # 64 shades from deep to pale blue, then 64 greens for the hills.
    pal = [(20 + i, 40 + 2 * i, 120 + 2 * i) for i in range(64)] + [(30 + i, 90 + i, 30 + i // 2) for i in range(64)]

    def px(x, y):
        hill = 210 + 30 * math.sin(x / 37.0) + 12 * math.sin(x / 11.0)
        if y > hill:
            return 64 + min(63, int((y - hill) * 0.8))
        return min(63, y * 64 // 300)

    write_bmp(path, 400, 300, pal, px)


def chara(path):
    # Four frames of 64 x 128 side by side: a figure whose legs swing.
    pal = [KEY, (250, 220, 190), (200, 40, 60), (40, 40, 90), (20, 20, 20)]

    def px(x, y):
        f, lx = divmod(x, 64)
        if (lx - 32) ** 2 + (y - 24) ** 2 < 14 ** 2:
            return 4 if (y < 20 and abs(lx - 32) in (5, 6)) else 1
        if 40 <= y < 84 and abs(lx - 32) < 14:
            return 2
        swing = (0, 6, 0, -6)[f]
        for side in (-1, 1):
            foot = 32 + side * 6 + side * swing
            t = (y - 84) / 44.0
            if 0 <= t <= 1 and abs(lx - (32 + side * 6 + (foot - 32 - side * 6) * t)) < 4:
                return 3
        return 0

    write_bmp(path, 256, 128, pal, px)


def window(path):
    # A message window panel with a lighter frame.
    pal = [(30, 30, 60), (200, 200, 230), (60, 60, 110)]

    w, h = 760, 150

    def px(x, y):
        if x < 3 or y < 3 or x >= w - 3 or y >= h - 3:
            return 1
        return 2 if (x + y) % 8 < 4 and y < 12 else 0

    write_bmp(path, w, h, pal, px)


def sun(path):
    pal = [KEY] + [(255, 200 + i, 60 + 4 * i) for i in range(32)]

    def px(x, y):
        d = math.hypot(x - 31.5, y - 31.5)
        return 0 if d > 30 else 1 + min(31, int(d))

    write_bmp(path, 64, 64, pal, px)


def title(path):
    # The title screen: a dusk sky over dark hills, with a few stars.
    pal = [(40 + i, 20 + i // 2, 70 + i) for i in range(128)] + [(15 + i // 4, 25 + i // 3, 45 + i // 3) for i in range(64)]
    pal += [(255, 250, 220)]

    def px(x, y):
        hill = 430 + 40 * math.sin(x / 61.0) + 18 * math.sin(x / 23.0 + 1.0)
        if y > hill:
            return 128 + min(63, int((y - hill) * 0.4))
        if ((x * 73856093) ^ (y * 19349663)) % 1499 == 0 and y < 380:
            return 192
        return min(127, int(y * 128 / 460))

    write_bmp(path, 800, 600, pal, px)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Graph")
    os.makedirs(out, exist_ok=True)
    sky(os.path.join(out, "sky.bmp"))
    chara(os.path.join(out, "chara.bmp"))
    window(os.path.join(out, "window.bmp"))
    sun(os.path.join(out, "sun.bmp"))
    title(os.path.join(out, "title.bmp"))


if __name__ == "__main__":
    main()

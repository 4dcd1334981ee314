#!/usr/bin/env python3
"""Draws the installation's small pictures from simple shapes.

    python3 data/images/draw_images.py

Writes, relative to the repository's data folder:
  images/designscreen8.png     the design surface's 8-pixel grid tile
  images/twist-closed.png      16x16 twist of a collapsed toolbox category
  images/twist-open.png        16x16 twist of an expanded one
  tarn/images/192.png          default icon of a generated web app
  tarn/images/SplashScreen.png default splash picture of a generated app

Only the standard library: shapes are filled with 4x4 supersampling and the
PNGs are written with zlib.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.dirname(HERE)

NAVY = (27, 42, 74)
ORANGE = (214, 120, 52)
INK = (61, 68, 80)
WHITE = (255, 255, 255)


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
           + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.w, self.h = width, height
        self.px = [[fill for _ in range(width)] for _ in range(height)]

    def blend(self, x, y, colour, cover):
        if cover <= 0:
            return
        r, g, b = colour[:3]
        a = (colour[3] / 255.0 if len(colour) > 3 else 1.0) * cover
        br, bg, bb, ba = self.px[y][x]
        ba /= 255.0
        oa = a + ba * (1 - a)
        if oa <= 0:
            return
        mix = lambda s, d: round((s * a + d * ba * (1 - a)) / oa)
        self.px[y][x] = (mix(r, br), mix(g, bg), mix(b, bb), round(oa * 255))

    def fill(self, inside, colour, box=None, samples=4):
        """Fills where inside(x, y) holds; colour may be a function of y."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        step = 1.0 / samples
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            c = colour(y) if callable(colour) else colour
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                hits = 0
                for sy in range(samples):
                    for sx in range(samples):
                        if inside(x + (sx + 0.5) * step, y + (sy + 0.5) * step):
                            hits += 1
                self.blend(x, y, c, hits / (samples * samples))

    def polygon(self, points, colour, samples=4):
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.fill(lambda x, y: in_polygon(points, x, y), colour,
                  (min(xs), min(ys), max(xs) + 1, max(ys) + 1), samples)

    def save(self, path):
        write_png(path, self.w, self.h, self.px)


def in_polygon(points, x, y):
    inside = False
    n = len(points)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return inside


def rounded_square(size, radius):
    def inside(x, y):
        cx = min(max(x, radius), size - radius)
        cy = min(max(y, radius), size - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return inside


def gradient(top, bottom, height):
    def colour(y):
        t = y / max(1, height - 1)
        return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
    return colour


def emblem(canvas, cx, cy, scale, colour):
    """A bird-like mark: a wing of two long triangles over a short body."""
    def at(points):
        return [(cx + px * scale, cy + py * scale) for px, py in points]
    canvas.polygon(at([(-0.62, 0.30), (0.55, -0.62), (0.05, 0.10)]), colour)
    canvas.polygon(at([(-0.40, 0.24), (0.66, -0.12), (0.10, 0.30)]), colour)
    canvas.polygon(at([(-0.62, 0.30), (-0.10, 0.18), (-0.18, 0.62)]), colour)


def grid_tile():
    c = Canvas(8, 8)
    c.px[0][0] = (128, 128, 128, 170)
    return c


def twist(open_):
    c = Canvas(16, 16)
    if open_:
        c.polygon([(3.5, 5.5), (12.5, 5.5), (8.0, 11.5)], INK)
    else:
        c.polygon([(5.5, 3.5), (11.5, 8.0), (5.5, 12.5)], INK)
    return c


def app_icon(size):
    c = Canvas(size, size)
    c.fill(rounded_square(size, size * 0.18), gradient(NAVY, ORANGE, size))
    emblem(c, size / 2, size / 2, size * 0.62, WHITE)
    return c


def splash(size):
    c = Canvas(size, size, (255, 255, 255, 255))
    icon = size * 0.4
    off = (size - icon) / 2
    inside = rounded_square(icon, icon * 0.18)
    c.fill(lambda x, y: inside(x - off, y - off),
           lambda y: gradient(NAVY, ORANGE, int(icon))(min(max(0, y - off), icon)),
           (off, off, off + icon, off + icon))
    emblem(c, size / 2, size / 2, icon * 0.62, WHITE)
    return c


def main():
    grid_tile().save(os.path.join(DATA, "images", "designscreen8.png"))
    twist(False).save(os.path.join(DATA, "images", "twist-closed.png"))
    twist(True).save(os.path.join(DATA, "images", "twist-open.png"))
    app_icon(192).save(os.path.join(DATA, "tarn", "images", "192.png"))
    splash(512).save(os.path.join(DATA, "tarn", "images", "SplashScreen.png"))


if __name__ == "__main__":
    main()

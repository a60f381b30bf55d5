#!/usr/bin/env python3
"""Draws the application icon as two 16-colour PNG images (32x32 and 16x16).

The images are plain rectangles and one triangle on a 16-entry palette, written
as 4-bit indexed PNG files with nothing but the standard library. Run it from
anywhere; it rewrites brindlecombe-32.png and brindlecombe-16.png beside itself.
"""
import os
import struct
import zlib

# 16 entries: index 0 is the transparent background, the rest are the classic
# 16-colour display palette without magenta.
PALETTE = [
    ("clear", (0, 0, 0)),
    ("black", (0, 0, 0)),
    ("maroon", (128, 0, 0)),
    ("green", (0, 128, 0)),
    ("olive", (128, 128, 0)),
    ("navy", (0, 0, 128)),
    ("purple", (128, 0, 128)),
    ("teal", (0, 128, 128)),
    ("silver", (192, 192, 192)),
    ("gray", (128, 128, 128)),
    ("red", (255, 0, 0)),
    ("lime", (0, 255, 0)),
    ("yellow", (255, 255, 0)),
    ("blue", (0, 0, 255)),
    ("aqua", (0, 255, 255)),
    ("white", (255, 255, 255)),
]
INDEX = {name: i for i, (name, _) in enumerate(PALETTE)}

# A small dialog: title bar, script box with coloured code lines, dark output
# box with printed lines, and a green "run" triangle on the button at the right.
# Each shape: ("rect", colour, x, y, width, height) filled, or
# ("frame", colour, x, y, width, height) one pixel outline, or
# ("triangle", colour, x, y, height): pointing right, `height` rows tall.
LARGE = (32, [
    ("rect", "silver", 1, 1, 30, 30),
    ("frame", "black", 1, 1, 30, 30),
    ("rect", "navy", 2, 2, 28, 5),
    ("rect", "white", 4, 4, 9, 1),
    ("rect", "silver", 24, 3, 4, 3),
    ("frame", "black", 24, 3, 4, 3),
    ("rect", "white", 3, 8, 26, 11),
    ("frame", "gray", 3, 8, 26, 11),
    ("rect", "blue", 5, 10, 5, 1),
    ("rect", "black", 11, 10, 7, 1),
    ("rect", "black", 7, 12, 4, 1),
    ("rect", "maroon", 12, 12, 9, 1),
    ("rect", "black", 7, 14, 11, 1),
    ("rect", "blue", 5, 16, 3, 1),
    ("rect", "black", 3, 20, 18, 9),
    ("frame", "gray", 3, 20, 18, 9),
    ("rect", "lime", 5, 22, 9, 1),
    ("rect", "lime", 5, 24, 13, 1),
    ("rect", "yellow", 5, 26, 7, 1),
    ("rect", "white", 22, 20, 7, 9),
    ("frame", "black", 22, 20, 7, 9),
    ("triangle", "green", 24, 21, 7),
])
SMALL = (16, [
    ("rect", "silver", 0, 0, 16, 16),
    ("frame", "black", 0, 0, 16, 16),
    ("rect", "navy", 1, 1, 14, 3),
    ("rect", "white", 2, 2, 6, 1),
    ("rect", "white", 1, 5, 14, 5),
    ("rect", "blue", 2, 6, 3, 1),
    ("rect", "black", 6, 6, 5, 1),
    ("rect", "maroon", 4, 8, 7, 1),
    ("rect", "black", 1, 11, 9, 4),
    ("rect", "lime", 2, 12, 5, 1),
    ("rect", "yellow", 2, 13, 3, 1),
    ("triangle", "green", 11, 10, 5),
])


def draw(size, shapes):
    pixels = [[INDEX["clear"]] * size for _ in range(size)]

    def put(x, y, colour):
        pixels[y][x] = INDEX[colour]

    for shape in shapes:
        kind, colour = shape[0], shape[1]
        if kind == "rect":
            _, _, x, y, w, h = shape
            for row in range(y, y + h):
                for col in range(x, x + w):
                    put(col, row, colour)
        elif kind == "frame":
            _, _, x, y, w, h = shape
            for col in range(x, x + w):
                put(col, y, colour)
                put(col, y + h - 1, colour)
            for row in range(y, y + h):
                put(x, row, colour)
                put(x + w - 1, row, colour)
        elif kind == "triangle":
            _, _, x, y, h = shape
            for step in range((h + 1) // 2):
                for row in range(y + step, y + h - step):
                    put(x + step, row, colour)
        else:
            raise ValueError(kind)
    return pixels


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def write_png(path, pixels):
    size = len(pixels)
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for col in range(0, size, 2):
            raw.append(row[col] << 4 | row[col + 1])
    header = struct.pack(">IIBBBBB", size, size, 4, 3, 0, 0, 0)
    palette = b"".join(bytes(rgb) for _, rgb in PALETTE)
    alpha = bytes([0])  # only entry 0 is transparent; the rest stay opaque
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(png_chunk(b"IHDR", header))
        out.write(png_chunk(b"PLTE", palette))
        out.write(png_chunk(b"tRNS", alpha))
        out.write(png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(png_chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for size, shapes in (LARGE, SMALL):
        write_png(os.path.join(here, f"brindlecombe-{size}.png"), draw(size, shapes))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the application icon: two 16-colour PNG images drawn pixel by pixel
(32x32 and 16x16), larger ones for launchers (48, 64, 128 and 256 pixels, the
32-pixel design scaled) and the same design as a scalable SVG.

The images are plain rectangles and one triangle on a 16-entry palette, written
as 4-bit indexed PNG files with nothing but the standard library. Run it from
anywhere; it rewrites brindlecombe-*.png and brindlecombe.svg beside itself.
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


SCALED_SIZES = (48, 64, 128, 256)


def covers(shape, u, v):
    """Whether the point (u, v), in the design's units, lies in the shape."""
    kind = shape[0]
    if kind in ("rect", "frame"):
        _, _, x, y, w, h = shape
        inside = x <= u < x + w and y <= v < y + h
        if kind == "frame":
            inside = inside and not (x + 1 <= u < x + w - 1 and y + 1 <= v < y + h - 1)
        return inside
    _, _, x, y, h = shape  # a triangle pointing right: (x, y), (x, y + h), (x + h / 2, y + h / 2)
    reach = u - x
    return 0 <= reach <= h / 2 and y + reach <= v <= y + h - reach


def draw_scaled(size, design):
    units, shapes = design
    pixels = [[INDEX["clear"]] * size for _ in range(size)]
    for row in range(size):
        for col in range(size):
            u, v = (col + 0.5) * units / size, (row + 0.5) * units / size
            for shape in shapes:
                if covers(shape, u, v):
                    pixels[row][col] = INDEX[shape[1]]
    return pixels


def svg(design):
    units, shapes = design
    colours = dict(PALETTE)
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{units}" height="{units}" '
             f'viewBox="0 0 {units} {units}" shape-rendering="crispEdges">']
    for shape in shapes:
        kind, colour = shape[0], shape[1]
        fill = "#%02x%02x%02x" % colours[colour]
        if kind == "rect":
            _, _, x, y, w, h = shape
            parts.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{fill}"/>')
        elif kind == "frame":
            _, _, x, y, w, h = shape
            for side in ((x, y, w, 1), (x, y + h - 1, w, 1), (x, y, 1, h), (x + w - 1, y, 1, h)):
                parts.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (side + (fill,)))
        else:
            _, _, x, y, h = shape
            parts.append(f'<polygon points="{x},{y} {x},{y + h} {x + h / 2:g},{y + h / 2:g}" '
                         f'fill="{fill}" shape-rendering="geometricPrecision"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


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
    for size in SCALED_SIZES:
        write_png(os.path.join(here, f"brindlecombe-{size}.png"), draw_scaled(size, LARGE))
    with open(os.path.join(here, "brindlecombe.svg"), "w", encoding="ascii") as out:
        out.write(svg(LARGE))


if __name__ == "__main__":
    main()

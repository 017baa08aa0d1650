#!/usr/bin/env python3
"""Writes the module's picture (sfx.bmp, bitmap 101) and icon (sfx.ico, icon group 100).

Both are drawn here from a few shapes so that they stay small: the picture is an 8-bit RLE bitmap
whose rows are mostly single runs, the icon two 4-bit images. Run it again after changing a shape;
the outputs are committed so that the build needs no Python.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# Palette: 0..11 a blue-to-teal ramp for the background, then the emblem's colours.
RAMP = [(0x1d + i * 2, 0x3b + i * 8, 0x6e + i * 4) for i in range(12)]
BOX_TOP, BOX_LEFT, BOX_RIGHT, TAPE, EDGE = 12, 13, 14, 15, 11
PALETTE = RAMP + [(0xf2, 0xc9, 0x6b), (0xd9, 0xa4, 0x41), (0xb5, 0x80, 0x2b), (0xff, 0xf4, 0xd6)]


def box_pixel(x, y, cx, cy, s):
    """Colour of a simple isometric box centred at (cx, cy) with half-width s, or None."""
    dx, dy = x - cx, y - cy
    top = abs(dx) + 2 * abs(dy + s // 2) <= s  # the lid, a diamond
    side = abs(dx) <= s and -s // 2 + abs(dx) // 2 <= dy <= s // 2 + s // 2 - abs(dx) // 2 + s // 4
    if top:
        return TAPE if abs(dx) <= max(1, s // 10) else BOX_TOP
    if side:
        if abs(dx) <= max(1, s // 10) and dy < s // 2:
            return TAPE
        return BOX_LEFT if dx < 0 else BOX_RIGHT
    return None


def picture(width=92, height=302):
    rows = []
    for y in range(height):
        band = min(11, y * 12 // height)
        row = []
        for x in range(width):
            p = box_pixel(x, y, width // 2, height * 3 // 4, 26)
            row.append(band if p is None else p)
        rows.append(row)
    return rows


def rle8(rows):
    out = bytearray()
    for row in reversed(rows):  # bottom-up
        x = 0
        while x < len(row):
            n = 1
            while x + n < len(row) and row[x + n] == row[x] and n < 255:
                n += 1
            out += bytes((n, row[x]))
            x += n
        out += b"\x00\x00"
    out += b"\x00\x01"
    return bytes(out)


def write_bmp(path, rows):
    data = rle8(rows)
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, len(rows[0]), len(rows), 1, 8, 1, len(data), 2835, 2835,
                       len(PALETTE), 0)
    offset = 14 + len(info) + len(pal)
    head = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(head + info + pal + data)


def icon_image(size):
    rows, mask = [], []
    for y in range(size):
        row, m = [], []
        for x in range(size):
            p = box_pixel(x, y, size // 2, size // 2 - size // 8, size * 7 // 16)
            row.append(0 if p is None else p)
            m.append(1 if p is None else 0)
        rows.append(row)
        mask.append(m)
    xor = bytearray()
    for row in reversed(rows):
        for x in range(0, size, 2):
            xor.append((row[x] << 4) | row[x + 1])
    andm = bytearray()
    stride = ((size + 31) // 32) * 4
    for m in reversed(mask):
        bits = bytearray(stride)
        for x, v in enumerate(m):
            if v:
                bits[x // 8] |= 0x80 >> (x % 8)
        andm += bits
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(andm), 0, 0, 16, 0)
    return info + pal + bytes(xor) + bytes(andm)


def write_ico(path, sizes=(32, 16)):
    images = [icon_image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, img in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 16, 0, 1, 4, len(img), offset)
        offset += len(img)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    write_bmp(os.path.join(HERE, "sfx.bmp"), picture())
    write_ico(os.path.join(HERE, "sfx.ico"))

#!/usr/bin/env python3
"""Draws the setup program's icon (a shaft coupling seen from the side) and writes it as a
Windows .ico file with 16x16 and 32x32 images in 32-bit colour.

Usage: make_icon.py OUTPUT.ico
"""
import os
import struct
import sys

BACKGROUND = (0x2B, 0x5C, 0x8A)
SHAFT = (0xB8, 0xC2, 0xCC)
HUB = (0xF2, 0xF4, 0xF7)
HUB_EDGE = (0x1D, 0x2B, 0x38)
SPIDER = (0xF0, 0x8C, 0x1E)


def shape_colour(x, y):
    """Colour of the design at (x, y) in a 1x1 square, or None outside it."""
    # Rounded square background.
    r = 0.16
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return None
    # Two hubs with an outline, the elastic spider between them, the shaft through both.
    for left, right in ((0.14, 0.44), (0.56, 0.86)):
        if left <= x <= right and 0.24 <= y <= 0.76:
            edge = 0.045
            if x < left + edge or x > right - edge or y < 0.24 + edge or y > 0.76 - edge:
                return HUB_EDGE
            return HUB
    if 0.44 < x < 0.56 and 0.30 <= y <= 0.70:
        return SPIDER
    if 0.43 <= y <= 0.57:
        return SHAFT
    return BACKGROUND


def render(size, samples=4):
    """BGRA rows, bottom row first, with 4x4 supersampling for smooth edges."""
    rows = []
    for py in range(size - 1, -1, -1):
        row = bytearray()
        for px in range(size):
            acc = [0, 0, 0]
            alpha = 0
            for sy in range(samples):
                for sx in range(samples):
                    colour = shape_colour((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    if colour is not None:
                        alpha += 1
                        for i in range(3):
                            acc[i] += colour[i]
            n = samples * samples
            if alpha:
                r, g, b = (acc[i] // alpha for i in range(3))
            else:
                r = g = b = 0
            row += bytes((b, g, r, alpha * 255 // n))
        rows.append(bytes(row))
    return rows


def icon_image(size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(render(size))
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # the alpha channel decides; the mask lets everything through
    return header + pixels + mask


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    images = [(size, icon_image(size)) for size in (16, 32)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    temporary = sys.argv[1] + ".tmp"
    with open(temporary, "wb") as f:
        f.write(out)
    os.replace(temporary, sys.argv[1])


if __name__ == "__main__":
    main()

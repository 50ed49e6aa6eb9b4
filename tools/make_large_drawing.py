#!/usr/bin/python3
"""A large drawing of another program for the window's pictures and trials: ezdxf draws a sheet of
small parts on a square grid, ten entities a part (an outline with rounded corners, a bore, two
holes, centre lines and a label), in several colours and layers, N entities in all.

Usage: tools/make_large_drawing.py PATH [N] (default 100,000)"""
import math
import sys

import ezdxf


def main():
    path = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
    doc = ezdxf.new("R2000", setup=True)
    for name, color in (("OUTLINE", 7), ("HOLES", 3), ("CENTER", 1), ("TEXT", 5)):
        doc.layers.add(name, color=color)
    msp = doc.modelspace()
    parts = max(1, n // 10)
    side = math.ceil(math.sqrt(parts))
    for p in range(parts):
        x, y = 60.0 * (p % side), 60.0 * (p // side)
        w, h, r = 40 + (p % 3) * 5, 30 + (p % 4) * 3, 4
        # the outline: four sides and four rounded corners
        msp.add_lwpolyline([(x + r, y), (x + w - r, y, 0.414), (x + w, y + r), (x + w, y + h - r, 0.414),
                            (x + w - r, y + h), (x + r, y + h, 0.414), (x, y + h - r), (x, y + r, 0.414)],
                           format="xyb", close=True, dxfattribs={"layer": "OUTLINE", "color": 1 + p % 7})
        cx, cy = x + w / 2, y + h / 2
        msp.add_circle((cx, cy), 8 + p % 3, dxfattribs={"layer": "HOLES"})
        msp.add_circle((x + 7, y + 7), 2.5, dxfattribs={"layer": "HOLES"})
        msp.add_circle((x + w - 7, y + h - 7), 2.5, dxfattribs={"layer": "HOLES"})
        msp.add_arc((cx, cy), 12, 20, 160, dxfattribs={"layer": "HOLES"})
        msp.add_line((cx - 14, cy), (cx + 14, cy), dxfattribs={"layer": "CENTER"})
        msp.add_line((cx, cy - 14), (cx, cy + 14), dxfattribs={"layer": "CENTER"})
        msp.add_line((x, y - 3), (x + w, y - 3), dxfattribs={"layer": "OUTLINE"})
        msp.add_line((x + w + 3, y), (x + w + 3, y + h), dxfattribs={"layer": "OUTLINE"})
        msp.add_text(f"P{p}", dxfattribs={"layer": "TEXT", "height": 3}).set_placement((x + 2, y + h + 2))
    doc.saveas(path)


if __name__ == "__main__":
    main()

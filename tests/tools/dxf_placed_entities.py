#!/usr/bin/python3
"""Checks that a coupling placed into a drawing is the coupling `morvek draw` makes on its own:
the entities of PLACED above ORIGINAL's $HANDSEED (what the placement added) against every
entity of ALONE, kind, layer, colour, linetype and geometry, as ezdxf reads them; and the
groups they form.

Usage: dxf_placed_entities.py ORIGINAL PLACED ALONE   (exit 0 same, 1 different)"""
import math
import sys

import ezdxf


def seed_of(path):
    lines = open(path, "rb").read().split(b"\n")
    for i in range(0, len(lines) - 3, 2):
        if lines[i + 1].strip() == b"$HANDSEED":
            return int(lines[i + 3].strip(), 16)
    return 0


def key(e):
    attribs = []
    for k, v in sorted(e.dxf.all_existing_dxf_attribs().items()):
        if k in ("handle", "owner"):
            continue
        if isinstance(v, float):
            v = round(v, 6) + 0.0
        elif isinstance(v, (tuple, list)) or type(v).__name__ == "Vec3":
            v = tuple(round(x, 6) + 0.0 for x in v)
        attribs.append((k, v))
    if e.dxftype() == "LWPOLYLINE":
        attribs.append(("points", tuple(tuple(round(x, 6) + 0.0 for x in p) for p in e.get_points())))
    if e.dxftype() == "HATCH":
        attribs.append(("paths", len(e.paths)))
    return (e.dxftype(), tuple(attribs))


def main():
    original, placed, alone = sys.argv[1:4]
    seed = seed_of(original)
    p = ezdxf.readfile(placed)
    a = ezdxf.readfile(alone)
    added = sorted(key(e) for e in p.modelspace() if int(e.dxf.handle, 16) >= seed)
    expected = sorted(key(e) for e in a.modelspace())
    problems = []
    if added != expected:
        missing = [k for k in expected if k not in added]
        extra = [k for k in added if k not in expected]
        problems.append(f"{len(added)} entities placed, {len(expected)} drawn alone;"
                        f" missing {missing[:3]}, extra {extra[:3]}")
    groups = sorted(len(g) for _, g in p.groups if int(g.dxf.handle, 16) >= seed)
    if groups != sorted(len(g) for _, g in a.groups):
        problems.append(f"groups of {groups} placed, {sorted(len(g) for _, g in a.groups)} alone")
    for problem in problems:
        print(f"{placed}: {problem}")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()

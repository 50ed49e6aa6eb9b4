#!/usr/bin/python3
"""Audits DXF files with ezdxf, an independent reader: a strict load, then the audit.

Prints every error and every fix the audit would make; exits 1 if there is any, 2 when a file
cannot be loaded at all. With --summary, prints entity counts per type and layer as JSON."""
import json
import sys

import ezdxf
from ezdxf import recover  # noqa: F401  (kept for interactive use)


def audit(path, summary):
    try:
        doc = ezdxf.readfile(path)
    except Exception as exc:  # noqa: BLE001
        print(f"{path}: cannot load: {exc!r}")
        return 2
    auditor = doc.audit()
    bad = False
    for err in auditor.errors:
        print(f"{path}: error {err.code}: {err.message}")
        bad = True
    for fix in auditor.fixes:
        print(f"{path}: fix {fix.code}: {fix.message}")
        bad = True
    if summary:
        counts = {}
        for e in doc.modelspace():
            key = f"{e.dxftype()}@{e.dxf.layer}"
            counts[key] = counts.get(key, 0) + 1
        groups = [[g.dxf.description, len(g)] for _, g in doc.groups]
        print(json.dumps({"entities": counts, "groups": groups,
                          "encoding": doc.encoding,
                          "layers": {l.dxf.name: [l.dxf.color, l.dxf.linetype] for l in doc.layers},
                          "linetypes": sorted(lt.dxf.name for lt in doc.linetypes)}))
    return 1 if bad else 0


def main():
    args = [a for a in sys.argv[1:] if a != "--summary"]
    summary = "--summary" in sys.argv
    rc = 0
    for path in args:
        rc = max(rc, audit(path, summary))
    sys.exit(rc)


if __name__ == "__main__":
    main()

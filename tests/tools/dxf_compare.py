#!/usr/bin/python3
"""Compares DXF drawings with ezdxf, an independent reader: object for object by handle (table
records, block and entity records, objects), each with its type, owner, every DXF attribute it
has, its reactors, extension dictionary and extended data; and the header variables ($HANDSEED
aside, which a save may raise). Prints each difference.

Usage: dxf_compare.py ORIGINAL SAVED [ORIGINAL SAVED ...]
  --pairs FILE         the pairs from FILE instead, one path a line
  --added HANDLE_FILE  the saved drawing may hold more objects than the original (a placed
                       coupling); their handles are listed in HANDLE_FILE, one a line, and
                       must all lie above the original's $HANDSEED.
  --grown              the same, for whatever objects lie above the original's $HANDSEED.
  --rewritten          the modelled records were written anew from their objects: a record
                       may now give an attribute at its default value, and a hatch boundary
                       as edges where the file gave a polyline of as many vertices.
Exit status: 0 equal, 1 different, 2 a file cannot be loaded."""
import argparse
import math
import sys

import ezdxf
from ezdxf.entities import DXFGraphic

R12_TABLES = ("LAYER", "LTYPE", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE", "VPORT")


class AboveSeed(set):
    """Any object above the original's $HANDSEED counts as added."""


def norm(value):
    if isinstance(value, float):
        return round(value, 9) if math.isfinite(value) else str(value)
    if isinstance(value, (tuple, list)) or type(value).__name__ == "Vec3":
        return tuple(norm(v) for v in value)
    return value


BINARY_SENTINEL = b"AutoCAD Binary DXF\r\n\x1a\x00"


def file_tags(path):
    """The file's tags as it has them, (code, value text); binary DXF too (its numbers as
    Python writes them: compare them with same_value)."""
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(BINARY_SENTINEL):
        from ezdxf.lldxf.tagger import binary_tags_loader
        out = []
        for t in binary_tags_loader(data):
            v = t.value
            out.append((t.code, v if isinstance(v, str) else v.hex().upper() if isinstance(v, bytes) else repr(v)))
        return out
    lines = [line.strip() for line in data.split(b"\n")]
    return [(int(lines[i]), lines[i + 1].decode("latin-1")) for i in range(0, len(lines) - 1, 2)
            if lines[i].lstrip(b"-").isdigit()]


def same_value(a, b):
    try:
        return math.isclose(float(a), float(b), rel_tol=1e-12, abs_tol=1e-12)
    except ValueError:
        return a == b


def raw_handles(path):
    """The handles the file itself gives (the reader makes up objects a file lacks, with handles
    from the file's $HANDSEED on)."""
    handles = set()
    in_header = False
    for code, value in file_tags(path):
        if code == 2 and value == "HEADER":
            in_header = True  # $HANDSEED is written under code 5 too
        elif code == 0 and value == "ENDSEC":
            in_header = False
        elif code in (5, 105) and not in_header:
            handles.add(value.strip().upper())
    return handles


MADE_UP = set()


def unmade(value):
    return "(made up by the reader)" if isinstance(value, str) and value in MADE_UP else value


def describe(entity, r12=False):
    attribs = {k: unmade(norm(v)) for k, v in entity.dxf.all_existing_dxf_attribs().items()}
    if r12:
        # R12 has no owners and no table heads: the reader makes them up at each load.
        for made_up in ("owner", "material_handle", "plotstyle_handle"):
            attribs.pop(made_up, None)
    xdata = {}
    if entity.xdata:
        for app in entity.xdata.data:
            xdata[app] = [(t.code, norm(t.value)) for t in entity.xdata.get(app)]
    reactors = sorted(entity.reactors.get()) if entity.reactors else []
    xdict = entity.extension_dict.handle if entity.has_extension_dict else None
    extra = None
    if entity.dxftype() == "LWPOLYLINE":
        extra = [norm(tuple(p)) for p in entity.get_points()]
    elif entity.dxftype() == "HATCH":
        extra = [(type(p).__name__, len(getattr(p, "vertices", getattr(p, "edges", []))))
                 for p in entity.paths]
    elif entity.dxftype() == "DICTIONARY":
        extra = sorted((k, unmade(v if isinstance(v, str) else v.dxf.handle)) for k, v in entity.items())
    elif entity.dxftype() == "GROUP":
        extra = [e.dxf.handle for e in entity]
    return entity.dxftype(), attribs, xdata, reactors, xdict, extra


def header_values(path):
    """The header variables as the file itself holds them (the reader adds some of its own and
    mends values it finds wrong): name -> [(code, value), ...]."""
    values = {}
    name = None
    for code, value in file_tags(path):
        if code == 0 and value == "ENDSEC":
            break
        if code == 9:
            name = value
            values[name] = []
        elif name:
            values[name].append((code, value))
    return values


def as_rewritten(entity, described):
    """A record's description with what writing it anew may add taken out: attributes at their
    default values, and the form of a hatch's boundary paths."""
    kind, attribs, xdata, reactors, xdict, extra = described
    kept = {}
    for k, v in attribs.items():
        definition = entity.DXFATTRIBS.get(k)
        default = definition.default if definition is not None else None
        if default is None or norm(default) != v:
            kept[k] = v
    if kind == "HATCH":
        extra = [("Path", n) for _, n in extra]
    return kind, kept, xdata, reactors, xdict, extra


def compare(original_path, saved_path, added, rewritten=False):
    problems = []
    try:
        a = ezdxf.readfile(original_path)
        b = ezdxf.readfile(saved_path)
    except Exception as exc:  # a file the reader cannot take
        print(f"{saved_path}: cannot load: {exc}")
        return 2
    seed = int(a.header.get("$HANDSEED", "0"), 16)
    r12 = a.dxfversion <= "AC1009"
    va, vb = header_values(original_path), header_values(saved_path)
    for name, value in va.items():
        other = vb.get(name) or []
        if name != "$HANDSEED" and (len(other) != len(value) or not all(
                ca == cb and same_value(x, y) for (ca, x), (cb, y) in zip(value, other))):
            problems.append(f"header {name}: {value!r} became {vb.get(name)!r}")
    def objects(doc):
        # R12 has no objects section: the reader makes up its objects; only the entities and
        # the table records come from the file.
        # The reader numbers the ends of attribute lists (SEQEND) itself when it loads.
        return {h: e for h, e in doc.entitydb.items()
                if not e.is_virtual and e.dxftype() != "SEQEND" and (not r12 or isinstance(e, DXFGraphic) or e.dxftype() in R12_TABLES)}
    ha, hb = objects(a), objects(b)
    made_a = set(ha) - raw_handles(original_path)
    made_b = set(hb) - raw_handles(saved_path)
    MADE_UP.clear()
    MADE_UP.update(made_a | made_b)
    ha = {h: e for h, e in ha.items() if h not in made_a}
    hb = {h: e for h, e in hb.items() if h not in made_b}
    for h, e in ha.items():
        if h not in hb:
            problems.append(f"{e.dxftype()} {h} is missing")
            continue
        da, db = describe(e, r12), describe(hb[h], r12)
        if da != db and rewritten:
            da, db = as_rewritten(e, da), as_rewritten(hb[h], db)
        if da != db:
            if da[0] == "DICTIONARY" and added is not None and da[:5] == db[:5]:
                # A dictionary may gain the entries of the added objects, and keeps the rest.
                now = set(db[5] or [])
                if all(entry in now for entry in da[5] or []):
                    continue
            if da[0] == "TABLE" and added is not None:
                continue
            problems.append(f"{e.dxftype()} {h} differs:\n    was {da}\n    now {db}")
    for h, e in hb.items():
        if h in ha:
            continue
        if added is None or int(h, 16) < seed or (h not in added and not isinstance(added, AboveSeed)):
            problems.append(f"{e.dxftype()} {h} was not in the original")
    for p in problems[:40]:
        print(f"{saved_path}: {p}")
    return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("files", nargs="*")
    parser.add_argument("--pairs")
    parser.add_argument("--grown", action="store_true")
    parser.add_argument("--added")
    parser.add_argument("--rewritten", action="store_true")
    args = parser.parse_args()
    added = None
    if args.added:
        with open(args.added) as f:
            added = {line.strip().upper() for line in f if line.strip()}
    if args.grown:
        added = AboveSeed()
    if args.pairs:
        with open(args.pairs, encoding="utf-8") as f:
            args.files += [line.rstrip("\n") for line in f if line.strip()]
    if len(args.files) % 2:
        sys.exit("give the files in pairs: ORIGINAL SAVED")
    rc = 0
    for i in range(0, len(args.files), 2):
        rc = max(rc, compare(args.files[i], args.files[i + 1], added, args.rewritten))
    sys.exit(rc)


if __name__ == "__main__":
    main()

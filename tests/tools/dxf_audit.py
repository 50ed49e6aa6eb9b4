#!/usr/bin/python3
"""Checks DXF files with ezdxf, an independent reader and renderer.

For each file:
  1. a strict load, then ezdxf's audit (every error and every fix it would make counts);
  2. a read-back of what the file says: the header values every drawing of ours carries, the
     layouts' plot settings, every hatch's pattern lines (each line family must have a real
     spacing), and, when FILE.expect.json lies beside FILE.dxf (the tests write it from the
     drawing in memory), every entity's data compared with what the drawing held;
  3. a rendering of model space through ezdxf's drawing add-on (matplotlib backend, off
     screen; --quick-render: ezdxf's recording backend, the same work without the picture):
     any error, warning or message of the renderer counts. --png DIR keeps the pictures.

Exit status: 0 clean, 1 when anything was found, 2 when a file cannot be loaded at all.
With --summary, prints entity counts per type and layer, groups, layers and linetypes as JSON.
The interpreter is Debian's (/usr/bin/python3), where python3-ezdxf and python3-matplotlib
install (tools/deps.sh)."""
import argparse
import functools
import io
import json
import logging
import math
import multiprocessing
import os
import re
import sys
import warnings

try:
    import ezdxf
    from ezdxf.addons.drawing import Frontend, RenderContext
except ImportError as exc:  # pragma: no cover - a machine without the packages
    sys.exit(f"dxf_audit: {exc}; install python3-ezdxf and python3-matplotlib (tools/deps.sh)")

# What every drawing of ours declares in its header.
EXPECTED_HEADER = {
    "$ACADVER": "AC1015",
    "$DWGCODEPAGE": "ANSI_949",
    "$INSUNITS": 4,
    "$MEASUREMENT": 1,
    "$LUNITS": 2,
}
# The hatch patterns the drawings use: line families (angle in degrees, spacing at scale 1).
KNOWN_PATTERNS = {
    "ANSI31": [(45.0, 3.175)],
    "ANSI37": [(45.0, 3.175), (135.0, 3.175)],
}
TOLERANCE = 1e-9


def close(a, b, tol=TOLERANCE):
    return abs(a - b) <= tol * max(1.0, abs(a), abs(b))


def close_angle(a, b):
    d = (a - b) % 360.0
    return min(d, 360.0 - d) <= 1e-7


def raw_tags(path):
    """The file's (code, value) pairs as written, values undecoded."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    return [(int(lines[i]), lines[i + 1].rstrip(b"\r")) for i in range(0, len(lines) - 1, 2)]


def check_header(doc, tags, problems):
    for name, want in EXPECTED_HEADER.items():
        got = doc.header.get(name)
        if got != want:
            problems.append(f"header {name} is {got!r}, expected {want!r}")
    seed = int(doc.header.get("$HANDSEED", "0"), 16)
    # Handles as the file has them (the reader adds objects of its own after loading).
    header_end = tags.index((0, b"ENDSEC"))  # $HANDSEED itself is written under code 5
    handles = [int(v, 16) for code, v in tags[header_end:] if code in (5, 105)]
    if handles and seed <= max(handles):
        problems.append(f"$HANDSEED {seed:X} is not above every handle (highest {max(handles):X})")
    if len(set(handles)) != len(handles):
        problems.append("a handle is used twice")


def check_layouts(doc, tags, problems):
    for layout in doc.layouts:
        dxf = layout.dxf_layout.dxf
        for attr in ("paper_image_origin_x", "paper_image_origin_y"):
            if not dxf.hasattr(attr):
                problems.append(f"layout {layout.name}: no {attr} (codes 148/149)")
    # Codes no object of ours has: 158 where 149 belongs, 53/55 where 44/46 belong.
    layout_codes = set()
    in_layout = False
    for code, value in tags:
        if code == 0:
            in_layout = value == b"LAYOUT"
        elif in_layout:
            layout_codes.add(code)
    if 158 in layout_codes:
        problems.append("LAYOUT carries code 158 (the paper image origin's y is 149)")


def check_hatch(hatch, problems):
    where = f"HATCH {hatch.dxf.handle}"
    pattern = hatch.pattern
    if hatch.dxf.solid_fill:
        return
    if pattern is None or not pattern.lines:
        problems.append(f"{where}: pattern {hatch.dxf.pattern_name} has no pattern lines")
        return
    scale = hatch.dxf.pattern_scale
    families = []
    for i, line in enumerate(pattern.lines):
        direction = (math.cos(math.radians(line.angle)), math.sin(math.radians(line.angle)))
        spacing = abs(direction[0] * line.offset.y - direction[1] * line.offset.x)
        if not spacing > 1e-9:
            problems.append(f"{where}: pattern line {i} has no spacing (offset {tuple(line.offset)})")
        families.append((line.angle, spacing))
    known = KNOWN_PATTERNS.get(hatch.dxf.pattern_name.upper())
    if known is None:
        return
    if len(known) != len(families):
        problems.append(f"{where}: {len(families)} pattern lines, {hatch.dxf.pattern_name} has {len(known)}")
        return
    turn = hatch.dxf.pattern_angle
    for i, ((angle, spacing), (want_angle, want_spacing)) in enumerate(zip(families, known)):
        if not close_angle(angle, want_angle + turn):
            problems.append(f"{where}: pattern line {i} at {angle} degrees, expected {want_angle + turn}")
        if not close(spacing, want_spacing * scale, 1e-7):
            problems.append(f"{where}: pattern line {i} spacing {spacing}, expected {want_spacing * scale}")


def entity_values(e):
    """The data of an entity, in the form the expectation files use."""
    t = e.dxftype()
    d = e.dxf
    v = {"type": t, "layer": d.layer}
    if t == "LINE":
        v.update(start=list(d.start), end=list(d.end))
    elif t == "CIRCLE":
        v.update(center=list(d.center), radius=d.radius)
    elif t == "ARC":
        v.update(center=list(d.center), radius=d.radius, start_angle=d.start_angle, end_angle=d.end_angle)
    elif t == "ELLIPSE":
        v.update(center=list(d.center), major_axis=list(d.major_axis), ratio=d.ratio,
                 start_param=d.start_param, end_param=d.end_param)
    elif t == "TEXT":
        v.update(insert=list(d.insert), height=d.height, text=d.text, rotation=d.get("rotation", 0.0),
                 width=d.get("width", 1.0))
    elif t == "LWPOLYLINE":
        v.update(closed=e.closed, points=[list(p) for p in e.get_points("xyseb")])
    elif t == "HATCH":
        v.update(pattern=d.pattern_name, scale=d.get("pattern_scale", 1.0),
                 angle=d.get("pattern_angle", 0.0), loops=len(e.paths))
    v["invisible"] = bool(d.get("invisible", 0))
    v["linetype_scale"] = d.get("ltscale", 1.0)
    return v


ANGLES_IN_DEGREES = {"start_angle", "end_angle", "rotation", "angle"}
ANGLES_IN_RADIANS = {"start_param", "end_param"}


def unescape(text):
    return re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), text)


def compare(path, want, got, problems, key=""):
    if key in ANGLES_IN_DEGREES or key in ANGLES_IN_RADIANS:
        full = 360.0 if key in ANGLES_IN_DEGREES else 2 * math.pi
        d = (float(want) - float(got)) % full
        if min(d, full - d) > 1e-9 * full:
            problems.append(f"{path}: {got!r}, expected {want!r}")
        return
    if isinstance(want, str) and isinstance(got, str):
        got = unescape(got)
    if isinstance(want, (int, float)) and not isinstance(want, bool):
        if not isinstance(got, (int, float)) or not close(float(want), float(got), 1e-9):
            problems.append(f"{path}: {got!r}, expected {want!r}")
    elif isinstance(want, list):
        if not isinstance(got, (list, tuple)) or len(want) != len(got):
            problems.append(f"{path}: {got!r}, expected {want!r}")
            return
        for i, (w, g) in enumerate(zip(want, got)):
            compare(f"{path}[{i}]", w, g, problems)
    elif want != got:
        problems.append(f"{path}: {got!r}, expected {want!r}")


def check_expectation(doc, dxf_path, problems):
    expect_path = os.path.splitext(dxf_path)[0] + ".expect.json"
    if not os.path.exists(expect_path):
        return
    with open(expect_path, encoding="utf-8") as f:
        expected = json.load(f)
    written = {e.dxf.handle: e for e in doc.modelspace()}
    for handle, want in expected["entities"].items():
        e = written.get(handle)
        if e is None:
            problems.append(f"entity {handle} ({want.get('type')}) is missing")
            continue
        got = entity_values(e)
        for key, value in want.items():
            compare(f"{want.get('type')} {handle} {key}", value, got.get(key), problems, key)
    extra = set(written) - set(expected["entities"])
    if extra:
        problems.append(f"entities the drawing did not hold: {sorted(extra)}")


class Collect(logging.Handler):
    def __init__(self):
        super().__init__(logging.DEBUG)
        self.messages = []

    def emit(self, record):
        message = record.getMessage()
        # Hidden entities (the placement's spare views) are meant to be left out.
        if not message.endswith('Reason: "invisible"'):
            self.messages.append(message)


def render_quick(doc, problems):
    """The renderer's whole work (hatching, linetypes, text layout) into ezdxf's own recording
    backend: the same findings as a picture, at a tenth of the time."""
    from ezdxf.addons.drawing.debug_backend import PathBackend

    collect = Collect()
    logger = logging.getLogger("ezdxf")
    logger.addHandler(collect)
    old_level = logger.level
    logger.setLevel(logging.INFO)
    try:
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            stdout, sys.stdout = sys.stdout, io.StringIO()
            try:
                Frontend(RenderContext(doc), PathBackend()).draw_layout(doc.modelspace(), finalize=True)
            finally:
                printed, sys.stdout = sys.stdout.getvalue(), stdout
        problems += [f"renderer warning: {w.message}" for w in caught]
        if printed.strip():
            problems.append(f"renderer: {printed.strip()}")
    except Exception as exc:  # noqa: BLE001
        problems.append(f"renderer failed: {exc!r}")
    finally:
        logger.removeHandler(collect)
        logger.setLevel(old_level)
    problems += [f"renderer: {m}" for m in collect.messages]


def render(doc, dxf_path, png_dir, problems):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from ezdxf.addons.drawing.matplotlib import MatplotlibBackend

    # The drawings name the host's own shape font ("txt"), which no Linux machine has: the
    # substitute font is not a finding about the file.
    logging.getLogger("matplotlib.font_manager").setLevel(logging.ERROR)

    collect = Collect()
    logger = logging.getLogger("ezdxf")
    logger.addHandler(collect)
    old_level = logger.level
    logger.setLevel(logging.INFO)  # the renderer reports what it skips at INFO
    fig = plt.figure()
    try:
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            stdout, sys.stdout = sys.stdout, io.StringIO()  # the hatching timeout is printed
            try:
                ax = fig.add_axes([0, 0, 1, 1])
                Frontend(RenderContext(doc), MatplotlibBackend(ax)).draw_layout(doc.modelspace(), finalize=True)
                if png_dir:
                    name = os.path.splitext(os.path.basename(dxf_path))[0] + ".png"
                    fig.savefig(os.path.join(png_dir, name), dpi=150)
            finally:
                printed, sys.stdout = sys.stdout.getvalue(), stdout
        for w in caught:
            problems.append(f"renderer warning: {w.message}")
        if printed.strip():
            problems.append(f"renderer: {printed.strip()}")
    except Exception as exc:  # noqa: BLE001 - any failure of the renderer is a finding
        problems.append(f"renderer failed: {exc!r}")
    finally:
        plt.close(fig)
        logger.removeHandler(collect)
        logger.setLevel(old_level)
    for message in collect.messages:
        problems.append(f"renderer: {message}")


def audit(path, summary=False, png_dir=None, quick=False):
    try:
        doc = ezdxf.readfile(path)
    except Exception as exc:  # noqa: BLE001
        print(f"{path}: cannot load: {exc!r}")
        return 2
    problems = []
    auditor = doc.audit()
    problems += [f"error {err.code}: {err.message}" for err in auditor.errors]
    problems += [f"fix {fix.code}: {fix.message}" for fix in auditor.fixes]
    try:
        tags = raw_tags(path)
        check_header(doc, tags, problems)
        check_layouts(doc, tags, problems)
        for e in doc.modelspace().query("HATCH"):
            check_hatch(e, problems)
        check_expectation(doc, path, problems)
    except Exception as exc:  # noqa: BLE001
        problems.append(f"read-back failed: {exc!r}")
    if quick and not png_dir:
        render_quick(doc, problems)
    else:
        render(doc, path, png_dir, problems)
    for p in problems:
        print(f"{path}: {p}")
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
    return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("files", nargs="+", metavar="FILE.dxf")
    parser.add_argument("--summary", action="store_true", help="print counts as JSON")
    parser.add_argument("--png", metavar="DIR", help="keep the rendered pictures in DIR")
    parser.add_argument("--quick-render", action="store_true",
                        help="render into ezdxf's recording backend instead of a picture")
    parser.add_argument("--jobs", type=int, default=1, help="files checked at once")
    args = parser.parse_args()
    if args.png:
        os.makedirs(args.png, exist_ok=True)
    run = functools.partial(audit_captured, summary=args.summary, png_dir=args.png, quick=args.quick_render)
    if args.jobs > 1 and len(args.files) > 1:
        with multiprocessing.Pool(args.jobs) as pool:
            results = pool.map(run, args.files, chunksize=4)
    else:
        results = [run(path) for path in args.files]
    rc = 0
    for code, printed in results:
        sys.stdout.write(printed)
        rc = max(rc, code)
    sys.exit(rc)


def audit_captured(path, **kwargs):
    """audit() with what it prints returned, so that parallel runs do not mix their lines."""
    stdout, sys.stdout = sys.stdout, io.StringIO()
    try:
        code = audit(path, **kwargs)
    finally:
        printed, sys.stdout = sys.stdout.getvalue(), stdout
    return code, printed


if __name__ == "__main__":
    main()

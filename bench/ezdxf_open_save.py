#!/usr/bin/python3
"""bench_dxf_open beside an independent reader and writer: ezdxf makes a drawing of 100,000
entities (R2000: lines, circles, arcs, lightweight polylines, texts, inserts of a block), then
in the same run bench_dxf_open reads it (and reads and saves it), and ezdxf reads it and writes
it; the times and their ratios are printed.

Usage: bench/ezdxf_open_save.py [BUILD_DIR] (default: build)
       bench/ezdxf_open_save.py --make PATH N   (only make the drawing)"""
import json
import math
import os
import subprocess
import sys
import tempfile
import time

import ezdxf


def make(path, n):
    doc = ezdxf.new("R2000", setup=True)
    doc.layers.add("PARTS", color=3)
    block = doc.blocks.new("BOLT")
    block.add_circle((0, 0), 2)
    block.add_line((-2, 0), (2, 0))
    msp = doc.modelspace()
    for i in range(n):
        a = i * 0.001
        x, y = math.cos(a) * i * 0.01, math.sin(a) * i * 0.01
        kind = i % 10
        if kind < 5:
            msp.add_line((x, y), (i * 0.5, 3.25), dxfattribs={"layer": "PARTS"})
        elif kind == 5:
            msp.add_circle((x, y), 1 + i % 7)
        elif kind == 6:
            msp.add_arc((x, y), 2.5, 10, 200)
        elif kind == 7:
            msp.add_lwpolyline([(x, y), (x + 5, y), (x + 5, y + 3, 0.5)], format="xyb")
        elif kind == 8:
            msp.add_text(f"T{i}", dxfattribs={"height": 2.5}).set_placement((x, y))
        else:
            msp.add_blockref("BOLT", (x, y))
    doc.saveas(path)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--make":
        make(sys.argv[2], int(sys.argv[3]))
        return
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    n = 100_000
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "drawing.dxf")
        make(path, n)
        env = dict(os.environ, MORVEK_BENCH_DXF=path)
        out = subprocess.run([os.path.join(build, "bench", "bench_dxf_open"), "--benchmark_format=json"],
                             env=env, check=True, capture_output=True, text=True).stdout
        ours = {b["name"]: b["real_time"] for b in json.loads(out)["benchmarks"]}
        t0 = time.perf_counter()
        doc = ezdxf.readfile(path)
        read = (time.perf_counter() - t0) * 1000
        t0 = time.perf_counter()
        doc.saveas(os.path.join(tmp, "saved.dxf"))
        write = (time.perf_counter() - t0) * 1000
        size = os.path.getsize(path)
    print(f"drawing: {n} entities, {size / 1e6:.1f} MB (ezdxf {ezdxf.__version__})")
    print(f"open:           morvek {ours['BM_Open']:8.1f} ms   ezdxf {read:8.1f} ms   "
          f"ezdxf/morvek {read / ours['BM_Open']:.1f}x")
    print(f"open and save:  morvek {ours['BM_OpenAndSave']:8.1f} ms   ezdxf {read + write:8.1f} ms   "
          f"ezdxf/morvek {(read + write) / ours['BM_OpenAndSave']:.1f}x")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""bench_dxf_open beside an independent reader and writer: ezdxf makes drawings of 10,000,
100,000 and 1,000,000 entities (R2000: lines, circles, arcs, lightweight polylines, texts,
inserts of a block), then in the same run, for each size:
- open in process: bench_dxf_open's BM_Open against ezdxf.readfile;
- open + save as a whole process: `bench_dxf_open --once save` (read the file, save it beside
  itself, flushed to the disk) against a Python process that imports ezdxf, reads and saves;
- peak memory (ru_maxrss) of a process that only opens the file, against the file's size;
and the ratios and the cost per entity are printed.

Usage: bench/ezdxf_open_save.py [BUILD_DIR] [--sizes 10000,100000] [--keep DIR] [--cpu]
       bench/ezdxf_open_save.py --make PATH N   (only make the drawing)
The drawings are made in DIR (default: a temporary folder) and reused when already there."""
import argparse
import json
import math
import os
import resource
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


def peak_mib():
    """The process's peak resident memory (VmHWM): ru_maxrss would also count what the process
    it was forked from held before its exec."""
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def ezdxf_child(what, path):
    """One process's work for ezdxf: open (and save), the time and the peak memory as JSON."""
    clock = time.process_time if CPU else time.perf_counter
    t0 = clock()
    doc = ezdxf.readfile(path)
    opened = clock() - t0
    open_peak = peak_mib()
    if what == "save":
        saved = path + ".ezdxf.dxf"
        doc.saveas(saved)
        fd = os.open(saved, os.O_RDONLY)  # flushed to the disk, as our saves are
        os.fsync(fd)
        os.close(fd)
        os.remove(saved)
    print(json.dumps({"open_ms": 1000 * opened, "ms": 1000 * (clock() - t0), "open_peak_MiB": open_peak,
                      "peak_MiB": peak_mib()}))


def whole_process(command):
    """Time of a process from its start to its end (ms), and the JSON it printed. With --cpu the
    processor time it used (user and system), which other work on the machine does not inflate;
    else the wall time."""
    t0 = time.perf_counter()
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    wall = 1000 * (time.perf_counter() - t0)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = 1000 * (after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)
    return (cpu if CPU else wall), json.loads(out)


CPU = False


def main():
    global CPU
    if len(sys.argv) == 4 and sys.argv[1] == "--make":
        make(sys.argv[2], int(sys.argv[3]))
        return
    if len(sys.argv) == 5 and sys.argv[1] == "--ezdxf-child":
        CPU = sys.argv[4] == "cpu"
        ezdxf_child(sys.argv[2], sys.argv[3])
        return
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--sizes", default="10000,100000,1000000")
    parser.add_argument("--keep", default=None, help="folder for the drawings (kept between runs)")
    parser.add_argument("--cpu", action="store_true", help="processor time instead of wall time (a busy machine)")
    args = parser.parse_args()
    CPU = args.cpu
    sizes = [int(s) for s in args.sizes.split(",")]
    bench = os.path.join(args.build, "bench", "bench_dxf_open")
    with tempfile.TemporaryDirectory() as tmp:
        folder = args.keep or tmp
        os.makedirs(folder, exist_ok=True)
        for n in sizes:
            path = os.path.join(folder, f"drawing-{n}.dxf")
            if not os.path.exists(path):  # in a process of its own: this one stays small
                subprocess.run([sys.executable, __file__, "--make", path, str(n)], check=True)
        env = dict(os.environ, MORVEK_BENCH_DXF_DIR=folder)
        flt = "^BM_(Open|OpenAndSave)/(" + "|".join(str(n) for n in sizes) + ")$"
        out = subprocess.run([bench, "--benchmark_format=json", f"--benchmark_filter={flt}"],
                             env=env, check=True, capture_output=True, text=True).stdout
        ours = {b["name"]: b["cpu_time" if CPU else "real_time"] for b in json.loads(out)["benchmarks"]}
        print(f"ezdxf {ezdxf.__version__}; times in ms ({'processor' if CPU else 'wall'} time); "
              "memory the peak of a process that opens the file")
        print(f"{'entities':>9} {'MB':>6} | {'open':>8} {'ezdxf':>8} {'ratio':>6} {'ns/ent':>7} | "
              f"{'open+save process':>17} {'ezdxf':>8} {'ratio':>6} {'ns/ent':>7} | "
              f"{'peak MiB':>8} {'x file':>6} {'ezdxf':>8} {'x file':>6}")
        for n in sizes:
            path = os.path.join(folder, f"drawing-{n}.dxf")
            size = os.path.getsize(path)
            open_ms = ours[f"BM_Open/{n}"]
            ours_save, _ = whole_process([bench, "--once", "save", path])
            theirs_save, _ = whole_process([sys.executable, __file__, "--ezdxf-child", "save", path, "cpu" if CPU else "wall"])
            _, ours_mem = whole_process([bench, "--once", "open", path])
            _, theirs_mem = whole_process([sys.executable, __file__, "--ezdxf-child", "open", path, "cpu" if CPU else "wall"])
            their_open = theirs_mem["open_ms"]
            mib = size / (1 << 20)
            print(f"{n:>9,} {size / 1e6:>6.1f} | {open_ms:>8.1f} {their_open:>8.1f} {their_open / open_ms:>5.1f}x "
                  f"{1e6 * open_ms / n:>7.0f} | {ours_save:>17.1f} {theirs_save:>8.1f} {theirs_save / ours_save:>5.1f}x "
                  f"{1e6 * ours_save / n:>7.0f} | {ours_mem['peak_MiB']:>8.1f} {ours_mem['peak_MiB'] / mib:>5.2f}x "
                  f"{theirs_mem['peak_MiB']:>8.1f} {theirs_mem['peak_MiB'] / mib:>5.2f}x")
            print(f"{'':>9} {'':>6}   (in-process open+save {ours[f'BM_OpenAndSave/{n}']:.1f} ms)")


if __name__ == "__main__":
    main()

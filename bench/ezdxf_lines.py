#!/usr/bin/python3
"""bench_dxf beside an independent writer: ezdxf writes the same drawings of 10,000, 100,000 and
1,000,000 lines (R2000) in this run, and the ratios are printed, with the peak memory of both.

Usage: bench/ezdxf_lines.py [BUILD_DIR] (default: build). Each size runs in a process of its
own for each writer, so that the peak memory (ru_maxrss) is that size's alone; the growth while
writing is the peak after writing less the peak before it."""
import json
import math
import os
import resource
import subprocess
import sys
import time

SIZES = [10_000, 100_000, 1_000_000]


def ezdxf_child(n, path):
    import ezdxf

    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for i in range(n):
        a = i * 0.001
        msp.add_line((math.cos(a) * i * 0.01, math.sin(a) * i * 0.01), (i * 0.5, 3.25),
                     dxfattribs={"ltscale": 0.1})
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    t0 = time.perf_counter()
    doc.saveas(path)
    seconds = time.perf_counter() - t0
    fd = os.open(path, os.O_RDONLY)  # flushed to the disk, as our saves are
    os.fsync(fd)
    os.close(fd)
    durable = time.perf_counter() - t0
    after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    size = os.path.getsize(path)
    os.remove(path)
    print(json.dumps({"ms": 1000 * seconds, "durable_ms": 1000 * durable, "peak_MiB": after / 1024, "growth_MiB": (after - before) / 1024,
                      "bytes": size, "version": ezdxf.__version__}))


def ours(build, n, name):
    out = subprocess.run([os.path.join(build, "bench", "bench_dxf"), f"--benchmark_filter=^{name}/{n}$",
                          "--benchmark_format=json"], check=True, capture_output=True, text=True,
                         cwd=build).stdout
    b = json.loads(out)["benchmarks"][0]
    return {"ms": b["real_time"], "peak_MiB": b["peak_rss_MiB"], "growth_MiB": b["rss_growth_while_writing_MiB"],
            "bytes": b["file_bytes"]}


def theirs(n):
    out = subprocess.run([sys.executable, __file__, "--ezdxf-child", str(n), f"/tmp/ezdxf-bench-{os.getpid()}.dxf"],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--ezdxf-child":
        ezdxf_child(int(sys.argv[2]), sys.argv[3])
        return
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    # ezdxf writes the file (saveas); ours is the whole save, flushed to the disk (fsync) and
    # renamed: "durable" adds the same flush to ezdxf's time. "text" is the writer's own work.
    print(f"{'lines':>9}  {'ezdxf save':>10}  {'+fsync':>8}  {'our save':>9}  {'ratio':>5}  {'our text':>8}  "
          f"{'ratio':>5}  {'ns/line':>7}  {'ezdxf peak':>10}  {'our peak':>8}  {'our growth':>10}")
    for n in SIZES:
        e = theirs(n)
        save = ours(build, n, "BM_DxfSaveOfLines")
        text = ours(build, n, "BM_DxfTextOfLines")
        print(f"{n:>9,}  {e['ms']:>7.0f} ms  {e['durable_ms']:>5.0f} ms  {save['ms']:>6.1f} ms  "
              f"{e['durable_ms'] / save['ms']:>4.0f}x  {text['ms']:>5.1f} ms  {e['ms'] / text['ms']:>4.0f}x  "
              f"{1e6 * text['ms'] / n:>7.0f}  {e['peak_MiB']:>6.0f} MiB  {save['peak_MiB']:>4.0f} MiB  "
              f"{save['growth_MiB']:>6.1f} MiB")
        print(f"{'':>9}  (ezdxf {e['version']}: its peak grew {e['growth_MiB']:.0f} MiB while writing; "
              f"files {e['bytes']:,} and {int(save['bytes']):,} bytes)")


if __name__ == "__main__":
    main()

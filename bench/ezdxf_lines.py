#!/usr/bin/python3
"""The reference for bench_dxf: ezdxf writing the same 100,000-line drawing (R2000)."""
import math
import os
import time

import ezdxf

N = 100_000


def main():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    t0 = time.perf_counter()
    for i in range(N):
        a = i * 0.001
        msp.add_line((math.cos(a) * i * 0.01, math.sin(a) * i * 0.01), (i * 0.5, 3.25),
                     dxfattribs={"ltscale": 0.1})
    t1 = time.perf_counter()
    path = f"/tmp/ezdxf-bench-{os.getpid()}.dxf"
    doc.saveas(path)
    t2 = time.perf_counter()
    size = os.path.getsize(path)
    os.remove(path)
    print(f"ezdxf {ezdxf.__version__}: build {1000 * (t1 - t0):.0f} ms, write {1000 * (t2 - t1):.0f} ms "
          f"({N / (t2 - t1):,.0f} entities/s, {size / (t2 - t1) / 1e6:.1f} MB/s, {size} bytes)")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Wall time of morvek as a process: start-up alone, start-up with the plug-in, and
`morvek draw` to DXF and SVG. Each case runs many times in a folder on disk (not tmpfs: a
save's fsync costs what it costs on a user's disk); the medians are printed.

    bench/morvek_process.py [--bin build/bin] [--runs 41] [--dir FOLDER]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def filesystem_of(path):
    """The type of the file system that holds path (from /proc/mounts), or "?"."""
    path = os.path.realpath(path)
    best, kind = "", "?"
    try:
        with open("/proc/mounts") as mounts:
            for line in mounts:
                fields = line.split()
                if len(fields) >= 3 and (path == fields[1] or path.startswith(fields[1].rstrip("/") + "/")):
                    if len(fields[1]) > len(best):
                        best, kind = fields[1], fields[2]
    except OSError:
        pass
    return kind


def time_runs(command, runs, cwd):
    """Seconds of each run; the first, warm-up run is not counted. Fails on a non-zero exit."""
    times = []
    for i in range(runs + 1):
        start = time.perf_counter()
        done = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit("failed (%d): %s\n%s" % (done.returncode, " ".join(command), done.stderr.decode(errors="replace")))
        if i > 0:
            times.append(elapsed)
    return times


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default=os.path.join(here, "..", "build", "bin"), help="folder of morvek")
    parser.add_argument("--runs", type=int, default=41, help="runs of each case (after one warm-up run)")
    parser.add_argument("--dir", default=None, help="working folder (default: a new folder beside --bin)")
    args = parser.parse_args()

    morvek = os.path.abspath(os.path.join(args.bin, "morvek"))
    if not os.access(morvek, os.X_OK):
        sys.exit("no morvek in %s (build it first)" % args.bin)
    base = args.dir or os.path.abspath(os.path.join(args.bin, ".."))
    with tempfile.TemporaryDirectory(prefix="morvek-process-bench-", dir=base) as work:
        kind = filesystem_of(work)
        if kind in ("tmpfs", "ramfs"):
            print("warning: %s is on %s; the figures leave out the disk" % (work, kind), file=sys.stderr)
        empty = os.path.join(work, "empty.scr")
        open(empty, "w").close()
        cases = [
            ("start-up, no plug-in (--version)", [morvek, "--version"]),
            ("start-up, no plug-in (-s empty)", [morvek, "--no-plugin", "-s", empty]),
            ("start-up with the plug-in (-s empty)", [morvek, "-s", empty]),
            ("draw HC16C3-6 -o x.dxf", [morvek, "draw", "HC16C3-6", "-o", "x.dxf"]),
            ("draw HC16C3-6 -o x.svg", [morvek, "draw", "HC16C3-6", "-o", "x.svg"]),
            ("draw JC42CS8-10 --view left -o y.dxf", [morvek, "draw", "JC42CS8-10", "--view", "left", "-o", "y.dxf"]),
        ]
        print("morvek as a process: %d runs each in %s (%s)" % (args.runs, work, kind))
        print("%-40s %10s %10s %10s" % ("case", "median ms", "min ms", "p90 ms"))
        for name, command in cases:
            times = sorted(time_runs(command, args.runs, work))
            p90 = times[min(len(times) - 1, int(round(0.9 * (len(times) - 1))))]
            print("%-40s %10.2f %10.2f %10.2f" % (name, statistics.median(times) * 1e3, times[0] * 1e3, p90 * 1e3))


if __name__ == "__main__":
    main()

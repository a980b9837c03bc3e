#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Throughput of `dmfont --batch --jobs N` on GS1 serial lines, beside `zint --batch`.

    bench/tool_batch_jobs.py build/tools/dmfont [--lines 1000000] [--png-lines 100000]
                             [--jobs 1,2,4,8,15] [--dir /dev/shm/dmfont-bench]

Lines are "(01)09521234543213(21)SERIAL<n>". For every N the grid output (one file) and the
PNG files (one per line, -o 'DIR/{n}.png') are timed and their checksums compared: the bytes
must be the same for every N. zint gets the same lines (--gs1 --gs1parens --batch), to its
matrix dump and to PNG files. Work happens in DIR, a tmpfs by default.
"""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import time


def lines_file(path, count):
    with open(path, "w") as f:
        for n in range(1, count + 1):
            f.write(f"(01)09521234543213(21)SERIAL{n}\n")


def timed(command, stdin_path, stdout_path=None):
    with open(stdin_path, "rb") as stdin:
        out = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
        start = time.perf_counter()
        result = subprocess.run(command, stdin=stdin, stdout=out, stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
        if stdout_path:
            out.close()
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)}: exit {result.returncode}: {result.stderr[:300]!r}")
    return elapsed


def digest_file(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()[:16]


def digest_dir(path):
    h = hashlib.sha256()
    names = sorted(os.listdir(path), key=lambda name: int(name.split(".")[0]))
    for name in names:
        h.update(name.encode())
        with open(os.path.join(path, name), "rb") as f:
            h.update(f.read())
    return h.hexdigest()[:16], len(names)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dmfont")
    parser.add_argument("--lines", type=int, default=1000000)
    parser.add_argument("--png-lines", type=int, default=100000)
    parser.add_argument("--jobs", default="1,2,4,8,15")
    parser.add_argument("--dir", default="/dev/shm/dmfont-bench")
    parser.add_argument("--zint", default=shutil.which("zint"))
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    grid_in = os.path.join(args.dir, "lines.txt")
    png_in = os.path.join(args.dir, "png-lines.txt")
    lines_file(grid_in, args.lines)
    lines_file(png_in, args.png_lines)
    print(f"load before: {os.getloadavg()}")
    print(f"{'jobs':>6} {'grid lines/s':>14} {'speed-up':>9} {'grid sha256':>18} "
          f"{'png files/s':>12} {'speed-up':>9} {'png sha256':>18}")
    base_grid = base_png = None
    sums = set()
    for jobs in [int(j) for j in args.jobs.split(",")]:
        grid_out = os.path.join(args.dir, "grid.txt")
        t_grid = timed([args.dmfont, "--batch", "--gs1", "--jobs", str(jobs)], grid_in, grid_out)
        grid_sum = digest_file(grid_out)
        png_dir = os.path.join(args.dir, "png")
        shutil.rmtree(png_dir, ignore_errors=True)
        os.mkdir(png_dir)
        t_png = timed([args.dmfont, "--batch", "--gs1", "--jobs", str(jobs), "-o",
                       os.path.join(png_dir, "{n}.png")], png_in)
        png_sum, count = digest_dir(png_dir)
        assert count == args.png_lines, count
        base_grid = base_grid or t_grid
        base_png = base_png or t_png
        sums.add((grid_sum, png_sum))
        print(f"{jobs:>6} {args.lines / t_grid:>14.0f} {base_grid / t_grid:>8.2f}x {grid_sum:>18} "
              f"{args.png_lines / t_png:>12.0f} {base_png / t_png:>8.2f}x {png_sum:>18}",
              flush=True)
    print("output identical for every N" if len(sums) == 1 else "OUTPUT DIFFERS BETWEEN N")
    if args.zint:
        dump = os.path.join(args.dir, "zint.txt")
        t = timed([args.zint, "-b", "71", "--gs1", "--gs1parens", "--batch", "--dump",
                   "-i", grid_in], "/dev/null", dump)
        print(f"zint --batch --dump: {args.lines / t:.0f} lines/s")
        zdir = os.path.join(args.dir, "zint-png")
        shutil.rmtree(zdir, ignore_errors=True)
        os.mkdir(zdir)
        t = timed([args.zint, "-b", "71", "--gs1", "--gs1parens", "--batch", "--filetype=PNG",
                   "-o", os.path.join(zdir, "~~~~~~.png"), "-i", png_in], "/dev/null")
        print(f"zint --batch PNG files: {args.png_lines / t:.0f} files/s")
    print(f"load after: {os.getloadavg()}")
    shutil.rmtree(args.dir, ignore_errors=True)


if __name__ == "__main__":
    main()

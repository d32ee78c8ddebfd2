#!/usr/bin/python3
"""Reads Tecplot domain files of pmx as a viewer does and compares a zone of
each with the .vtu file of the same step.

    check_tecplot.py DOMAIN.tec ZONE FILE.vtu [DOMAIN.tec ZONE FILE.vtu ...]

The file is split into blocks at the lines that begin with "VARIABLES"; the
names are the comma-separated words of that line without quotes and blanks;
the zone line gives N (nodes) and E (cells); N rows of numbers follow, then
E rows of 1-based node numbers. Zone ZONE (counted from 0) must have as
many columns as names, its X, Y, Z must be the .vtu points, every other
column the .vtu point array of its name, and its cells the .vtu cells of
the file's element type (its name ends in _line, _quad or _tri; a triangle
is written as a quadrilateral with its first node repeated, a line as a, b,
b, a), all to 1e-12 relative. Exit code 0 when all
agree, 1 with a line per difference otherwise.
"""
import re
import sys

import meshio
import numpy

RTOL = 1e-12
problems = []


def blocks(path):
    """The (names, zone line, lines) of every block of the file."""
    with open(path) as f:
        lines = f.read().splitlines()
    found = []
    for i, line in enumerate(lines):
        if line.startswith("VARIABLES"):
            names = [w.strip().strip('"').strip() for w in line.split("=", 1)[1].split(",")]
            found.append((names, lines[i + 1], lines[i + 2:]))
    return found


def zone_counts(zone):
    n = int(re.search(r"\bN=(\d+)", zone).group(1))
    e = int(re.search(r"\bE=(\d+)", zone).group(1))
    return n, e


def report(tec, text):
    problems.append(f"{tec}: {text}")


def check(tec, zone_index, vtu):
    found = blocks(tec)
    if zone_index >= len(found):
        report(tec, f"{len(found)} zones, no zone {zone_index}")
        return
    names, zone, lines = found[zone_index]
    n, e = zone_counts(zone)
    rows = [[float(v) for v in line.split()] for line in lines[:n]]
    cells = [[int(v) - 1 for v in line.split()] for line in lines[n:n + e]]
    for i, row in enumerate(rows):
        if len(row) != len(names):
            report(tec, f"row {i} has {len(row)} numbers for {len(names)} names")
            return
    rows = numpy.array(rows)
    grid = meshio.read(vtu)
    if not numpy.allclose(rows[:, 0:3], grid.points, rtol=RTOL, atol=0.0):
        report(tec, "the coordinates differ from the .vtu points")
    for k, name in enumerate(names[3:], start=3):
        if name not in grid.point_data:
            report(tec, f"no .vtu point array {name}")
        elif not numpy.allclose(rows[:, k], grid.point_data[name], rtol=RTOL, atol=0.0):
            report(tec, f"column {name} differs from the .vtu array")
    # The .vtu cells of the file's element type, in the zone's node order.
    kind = re.search(r"_(line|quad|tri)\.tec$", tec)
    written = {"line": lambda c: [c[0], c[1], c[1], c[0]], "quad": lambda c: c,
               "triangle": lambda c: c + [c[0]]}
    meshio_type = {"line": "line", "quad": "quad", "tri": "triangle"}[kind.group(1)] if kind else None
    expected = [written[block.type](c) for block in grid.cells if block.type == meshio_type
                for c in block.data.tolist()]
    if sorted(cells) != sorted(expected):
        report(tec, f"cells {cells} differ from the .vtu cells {expected}")


def main():
    args = sys.argv[1:]
    for i in range(0, len(args) - 2, 3):
        check(args[i], int(args[i + 1]), args[i + 2])
    if problems:
        print("\n".join(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

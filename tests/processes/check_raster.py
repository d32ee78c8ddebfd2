#!/usr/bin/python3
"""Reads an ESRI ASCII grid as a GIS does and checks values at points.

    check_raster.py FILE X Y EXPECTED [X Y EXPECTED ...]

The file begins with six lines "keyword value" (ncols, nrows, xllcorner,
yllcorner, cellsize, NODATA_value, in any case); nrows rows of ncols values
follow, split at blanks, the first row being the top edge of the grid. The
value of the cell that holds (X, Y) must equal EXPECTED to 1e-9 relative
(1e-12 absolute near 0), or be the no-data value when EXPECTED is
"nodata". Exit code 0 when all agree, 1 with a line per difference
otherwise.
"""
import math
import sys

problems = []


def read_grid(path):
    with open(path) as f:
        lines = f.read().split("\n")
    header = {}
    for line in lines[:6]:
        key, value = line.split()
        header[key.lower()] = float(value)
    rows = [line.split() for line in lines[6:] if line.strip()]
    ncols, nrows = int(header["ncols"]), int(header["nrows"])
    if len(rows) != nrows:
        problems.append(f"{path}: {len(rows)} rows, the header says {nrows}")
    for r, row in enumerate(rows):
        if len(row) != ncols:
            problems.append(f"{path}: row {r} has {len(row)} values, the header says {ncols}")
    return header, [[float(v) for v in row] for row in rows]


def main(argv):
    path = argv[1]
    header, rows = read_grid(path)
    x0, y0, cs = header["xllcorner"], header["yllcorner"], header["cellsize"]
    nodata = header["nodata_value"]
    args = argv[2:]
    for k in range(0, len(args) - 2, 3):
        x, y, expected = float(args[k]), float(args[k + 1]), args[k + 2]
        column = math.floor((x - x0) / cs)
        row = len(rows) - 1 - math.floor((y - y0) / cs)
        value = rows[row][column]
        if expected == "nodata":
            if value != nodata:
                problems.append(f"{path} at ({x}, {y}): {value}, expected no-data")
            continue
        e = float(expected)
        if abs(value - e) > max(1e-9 * abs(e), 1e-12):
            problems.append(f"{path} at ({x}, {y}): {value}, expected {e}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/python3
"""Reads VTK files of pmx as a viewer does and compares them with what the
test expects.

    check_vtk.py EXPECTED.json FILE...

EXPECTED.json maps the base name of every file to its expectation:
  .vtu / .vtk: {"points": [[x, y, z], ...],
                "cells": [[vtk cell type, [node, ...]], ...],
                "point_data": {name: [value or [x, y, z], ...]},
                "cell_data": {name: [...]},
                "time": t, "step": n}            (time and step: .vtk only)
  .pvd:        {"entries": [[time, file name], ...]}
Every file is read with meshio and with VTK's own readers. Points, cells and
arrays must agree to 1e-12 relative, every 3-D cell must have a positive
volume in VTK's orientation, and a collection must list exactly the
expected steps, each naming a file that exists. Exit code 0 when all agree,
1 with a line per difference otherwise.
"""
import json
import os
import sys
import xml.etree.ElementTree as ElementTree

import meshio
import numpy
import vtk
from vtk.util.numpy_support import vtk_to_numpy

RTOL = 1e-12
MESHIO_TYPES = {"line": 3, "triangle": 5, "quad": 9, "tetra": 10, "hexahedron": 12,
                "wedge": 13, "pyramid": 14}
# meshio numbers a wedge's corners in its own order, with both triangles
# the other way round than VTK.
MESHIO_WEDGE = [0, 2, 1, 3, 5, 4]
problems = []


def report(path, text):
    problems.append(f"{os.path.basename(path)}: {text}")


def close(actual, expected):
    actual = numpy.asarray(actual, dtype=float)
    expected = numpy.asarray(expected, dtype=float)
    return actual.shape == expected.shape and numpy.allclose(actual, expected, rtol=RTOL, atol=0.0)


def compare_arrays(path, reader, kind, actual, expected):
    for name, values in expected.items():
        if name not in actual:
            report(path, f"{reader}: no {kind} array {name} (found {sorted(actual)})")
        elif not close(numpy.reshape(actual[name], numpy.shape(values)), values):
            report(path, f"{reader}: {kind} array {name} is {actual[name]}, expected {values}")
    for name in actual:
        if name not in expected:
            report(path, f"{reader}: unexpected {kind} array {name}")


def check_meshio(path, expected):
    mesh = meshio.read(path)
    if not close(mesh.points, expected["points"]):
        report(path, f"meshio: points {mesh.points.tolist()}, expected {expected['points']}")
    cells = [[MESHIO_TYPES.get(block.type, -1), list(map(int, nodes))]
             for block in mesh.cells for nodes in block.data]
    wanted = [[t, [nodes[k] for k in MESHIO_WEDGE] if t == 13 else nodes]
              for t, nodes in expected["cells"]]
    if cells != wanted:
        report(path, f"meshio: cells {cells}, expected {wanted}")
    point_data = {name: numpy.asarray(values) for name, values in mesh.point_data.items()}
    compare_arrays(path, "meshio", "point", point_data, expected["point_data"])
    cell_data = {name: numpy.concatenate([numpy.asarray(block) for block in blocks])
                 for name, blocks in mesh.cell_data.items()}
    compare_arrays(path, "meshio", "cell", cell_data, expected["cell_data"])


def signed_volume(grid, cell):
    """The volume by the divergence theorem over the cell's faces as VTK
    orients them: positive for a cell in VTK's orientation."""
    volume = 0.0
    for f in range(cell.GetNumberOfFaces()):
        face = cell.GetFace(f)
        corners = [numpy.array(grid.GetPoint(face.GetPointId(k)))
                   for k in range(face.GetNumberOfPoints())]
        for k in range(1, len(corners) - 1):
            volume += numpy.dot(corners[0], numpy.cross(corners[k], corners[k + 1])) / 6.0
    return volume


def vtk_arrays(data):
    return {data.GetArrayName(i): vtk_to_numpy(data.GetArray(i))
            for i in range(data.GetNumberOfArrays())}


def check_vtk(path, expected):
    if path.endswith(".vtu"):
        reader = vtk.vtkXMLUnstructuredGridReader()
    else:
        reader = vtk.vtkUnstructuredGridReader()
        reader.ReadAllScalarsOn()
        reader.ReadAllVectorsOn()
    reader.SetFileName(path)
    reader.Update()
    grid = reader.GetOutput()
    if grid is None or grid.GetNumberOfPoints() == 0:
        report(path, "VTK: the file cannot be read")
        return
    points = vtk_to_numpy(grid.GetPoints().GetData())
    if not close(points, expected["points"]):
        report(path, f"VTK: points {points.tolist()}, expected {expected['points']}")
    cells = []
    for i in range(grid.GetNumberOfCells()):
        cell = grid.GetCell(i)
        ids = [cell.GetPointId(k) for k in range(cell.GetNumberOfPoints())]
        cells.append([grid.GetCellType(i), ids])
        if cell.GetCellDimension() == 3 and not signed_volume(grid, cell) > 0.0:
            report(path, f"VTK: cell {i} (type {grid.GetCellType(i)}) has a volume "
                         f"{signed_volume(grid, cell)} in VTK's orientation")
    if cells != expected["cells"]:
        report(path, f"VTK: cells {cells}, expected {expected['cells']}")
    compare_arrays(path, "VTK", "point", vtk_arrays(grid.GetPointData()), expected["point_data"])
    compare_arrays(path, "VTK", "cell", vtk_arrays(grid.GetCellData()), expected["cell_data"])
    if path.endswith(".vtk"):
        field = grid.GetFieldData()
        time = field.GetArray("TIME")
        cycle = field.GetArray("CYLCE")
        if time is None or not close([time.GetValue(0)], [expected["time"]]):
            report(path, f"VTK: TIME is {time and time.GetValue(0)}, expected {expected['time']}")
        if cycle is None or cycle.GetValue(0) != expected["step"]:
            report(path, f"VTK: CYLCE is {cycle and cycle.GetValue(0)}, expected {expected['step']}")


def check_collection(path, expected):
    root = ElementTree.parse(path).getroot()
    entries = [[float(d.get("timestep")), d.get("file")] for d in root.iter("DataSet")]
    wanted = [[float(t), f] for t, f in expected["entries"]]
    if len(entries) != len(wanted) or any(
            e[1] != w[1] or not close([e[0]], [w[0]]) for e, w in zip(entries, wanted)):
        report(path, f"collection lists {entries}, expected {wanted}")
    for _, name in entries:
        if not os.path.exists(os.path.join(os.path.dirname(path), name)):
            report(path, f"collection names {name}, which does not exist")


def main(args):
    if len(args) < 2:
        print(__doc__)
        return 2
    with open(args[0]) as f:
        expectations = json.load(f)
    for path in args[1:]:
        expected = expectations.get(os.path.basename(path))
        if expected is None:
            report(path, "no expectation given")
            continue
        try:
            if path.endswith(".pvd"):
                check_collection(path, expected)
            else:
                check_meshio(path, expected)
                check_vtk(path, expected)
        except Exception as error:  # a reader that refuses the file
            report(path, f"{type(error).__name__}: {error}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

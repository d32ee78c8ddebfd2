"""Reads a particle file with VTK's legacy polydata reader and compares it
with the expected particles.

Usage: check_particle_vtk.py FILE [X Y Z IDENTITY]...
Exits 1 with a message when the points, vertices or identities differ.
"""
import sys

import vtk


def main(argv):
    path, values = argv[1], [float(v) for v in argv[2:]]
    expected = [values[i:i + 4] for i in range(0, len(values), 4)]
    reader = vtk.vtkPolyDataReader()
    reader.SetFileName(path)
    reader.Update()
    data = reader.GetOutput()
    n = len(expected)
    if data.GetNumberOfPoints() != n or data.GetNumberOfVerts() != n:
        sys.exit(f"{data.GetNumberOfPoints()} points and {data.GetNumberOfVerts()} vertices, "
                 f"expected {n}")
    identity = data.GetPointData().GetArray("identity")
    if n and identity is None:
        sys.exit("no identity values")
    for i, (x, y, z, ident) in enumerate(expected):
        point = data.GetPoint(i)
        if max(abs(a - b) for a, b in zip(point, (x, y, z))) > 1e-5 * max(1.0, abs(x), abs(y)):
            sys.exit(f"point {i} is {point}, expected {(x, y, z)}")
        if identity.GetValue(i) != ident:
            sys.exit(f"identity {i} is {identity.GetValue(i)}, expected {ident}")


if __name__ == "__main__":
    main(sys.argv)

// GMSH mesh files of format version 2 in text form ("gmsh -format msh2").
//
//   $MeshFormat / 2.2 0 8 / $EndMeshFormat
//   $Nodes / count / "number x y z" ... / $EndNodes
//   $Elements / count / "number type tag-count tags... nodes..." ... / $EndElements
//
// Other sections ($PhysicalNames, ...) are skipped to their end line. Element
// types 1 to 7 (line, triangle, quadrilateral, tetrahedron, hexahedron, prism,
// pyramid) are kept, all others (points, second-order elements) dropped. The
// second tag is the material group. Nodes and kept elements are numbered by
// their positions; element node numbers are translated to node positions.
#pragma once

#include <string>

class CFEMesh;

namespace GMSHInterface
{
// True when the file's first token contains "$MeshFormat"; then writes
// "found GMSH mesh file version: <version line>" on standard error.
bool isGMSHMeshFile(const std::string& path);
// Fills the mesh from the file. A file of another version, a binary file and
// a malformed record end the run with a message naming file and line.
void ReadMeshFile(const std::string& path, CFEMesh& mesh);
}  // namespace GMSHInterface

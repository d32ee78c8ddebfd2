// A mesh node.
#pragma once

#include <array>
#include <vector>

#include "mesh/core.h"

namespace Mesh_Group
{
class CNode : public CCore
{
public:
    // The coordinates stay 0 until the creator sets them.
    explicit CNode(long index_) : CCore(index_) {}
    CNode(long index_, double x_, double y_, double z_) : CCore(index_), x(x_), y(y_), z(z_) {}

    // Scientific notation (left switched on), the index in a field of width
    // 14, then " x y z ", "$AREA <area>" when the patch area is positive, and
    // an end of line.
    void Print(std::ostream& os) const override;

    // Nodes are the same node when their indices are equal (coordinates are
    // not compared).
    bool operator==(const CNode& other) const { return index == other.index; }

    std::array<double, 3> Coordinates() const { return {x, y, z}; }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Moving-mesh code: -1, or 4, 1, 2 as the free-surface update marks it.
    int mobility_flag = -1;
    // The node's share of its surface; -1 while unset ("$AREA" in the mesh
    // file or CFEMesh::ComputeNodePatchAreas).
    double patch_area = -1.0;
    // Position in the mesh's node list once the topology is built; this is the
    // node's equation number in the equation systems.
    long equation_index = -1;
    // Positions of the nodes of the connected elements, ascending, without
    // repeats, the node itself included (the sparsity pattern of the global
    // matrices).
    std::vector<long> connected_nodes;
    // Positions in the mesh's element list of the marked elements that use
    // the node; its length weighs element values averaged to the node.
    std::vector<long> connected_elements;

    // Filled only by the fluid momentum and the outside-simulator coupling.
    int plane_junction = 0;
    std::vector<long> plane_elements;
    std::vector<long> connected_faces;
    std::vector<double> face_distances;
};
}  // namespace Mesh_Group

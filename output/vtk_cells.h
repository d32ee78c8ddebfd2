// Mesh elements as VTK cells, shared by the legacy and the XML writer.
//
// Both files hold the corner nodes only: a quadratic element is written as
// the linear cell of its corners (corner nodes come first in the node list,
// so the points are the first corner_node_count nodes).
#pragma once

#include "mesh/element.h"

// VTK cell types: line 3, quadrilateral 9, hexahedron 12, triangle 5,
// tetrahedron 10, prism (wedge) 13, pyramid 14; 0 for any other type.
int VtkCellType(MshElemType type);

// The corners written of the element: its corner count; 0 for an element
// whose node list is shorter than that. (Inline, as the next: the writers
// call them for every corner of every element.)
inline int VtkCornerCount(const Mesh_Group::CElem& element)
{
    const int corners = element.corner_node_count;
    return corners > 0 && element.node_indices.size() >= static_cast<std::size_t>(corners) ? corners
                                                                                           : 0;
}

// The node of corner k of the element in VTK's corner order. A prism's
// first triangle runs counter-clockwise seen from its second one, while a
// VTK wedge's runs clockwise: both triangles are written in reverse.
inline long VtkCornerNode(const Mesh_Group::CElem& element, int k)
{
    static constexpr int kWedgeOrder[6] = {0, 2, 1, 3, 5, 4};
    const int local = element.type == MshElemType::PRIS && k < 6 ? kWedgeOrder[k] : k;
    return element.node_indices[static_cast<std::size_t>(local)];
}

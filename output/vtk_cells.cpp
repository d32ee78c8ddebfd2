#include "output/vtk_cells.h"

int VtkCellType(MshElemType type)
{
    // By element type number: none, line, quad, hex, tri, tet, prism, pyramid.
    static const int kCellTypes[8] = {0, 3, 9, 12, 5, 10, 13, 14};
    const int number = static_cast<int>(type);
    return number >= 1 && number <= 7 ? kCellTypes[number] : 0;
}

int VtkCornerCount(const Mesh_Group::CElem& element)
{
    const int corners = element.corner_node_count;
    return corners > 0 && element.node_indices.size() >= static_cast<std::size_t>(corners) ? corners
                                                                                           : 0;
}

long VtkCornerNode(const Mesh_Group::CElem& element, int k)
{
    static const int kWedgeOrder[6] = {0, 2, 1, 3, 5, 4};
    const int local = element.type == MshElemType::PRIS && k < 6 ? kWedgeOrder[k] : k;
    return element.node_indices[static_cast<std::size_t>(local)];
}

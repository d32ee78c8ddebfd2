#include "output/vtk_cells.h"

int VtkCellType(MshElemType type)
{
    switch (type)
    {
        case MshElemType::LINE:
            return 3;
        case MshElemType::QUAD:
            return 9;
        case MshElemType::HEX:
            return 12;
        case MshElemType::TRI:
            return 5;
        case MshElemType::TET:
            return 10;
        case MshElemType::PRIS:
            return 13;
        case MshElemType::PYRA:
            return 14;
        default:
            return 0;
    }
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

#include "output/vtk_cells.h"

int VtkCellType(MshElemType type)
{
    // By element type number: none, line, quad, hex, tri, tet, prism, pyramid.
    static const int kCellTypes[8] = {0, 3, 9, 12, 5, 10, 13, 14};
    const int number = static_cast<int>(type);
    return number >= 1 && number <= 7 ? kCellTypes[number] : 0;
}

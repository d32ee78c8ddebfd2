/*
 * Writes a node in the layout ReadNodeRecords takes: index, coordinates and, for a positive area
 * only, the $AREA pair.
 */
#include "mesh/node.h"

#include <iomanip>
#include <ostream>

namespace Mesh_Group
{
void CNode::Print(std::ostream& os, double patch_area) const
{
    os.setf(std::ios::scientific, std::ios::floatfield);
    os << std::setw(14) << index << " " << x << " " << y << " " << z << " ";
    if (patch_area > 0.0)
        os << "$AREA"
           << " " << patch_area;
    os << std::endl;
}
}  // namespace Mesh_Group

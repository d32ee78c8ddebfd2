/*
 * Derives an edge's length, direction, midpoint and a perpendicular unit vector from its two end
 * nodes. Both ends must be set beforehand, as the coordinate methods dereference them unchecked.
 */
#include "mesh/edge.h"

#include <ostream>

#include "geometry/vector_arithmetic.h"
#include "mesh/node.h"

namespace Mesh_Group
{
CEdge::CEdge(long index_, bool quadratic_) : CCore(index_) { quadratic = quadratic_; }

double CEdge::ComputeLength() const
{
    double d[3];
    DirectionVector(d);
    return MVectorNorm(d, 3);
}

bool CEdge::operator==(const CEdge& other) const
{
    return (nodes[0] == other.nodes[0] && nodes[1] == other.nodes[1]) ||
           (nodes[0] == other.nodes[1] && nodes[1] == other.nodes[0]);
}

void CEdge::DirectionVector(double* out) const
{
    out[0] = nodes[1]->x - nodes[0]->x;
    out[1] = nodes[1]->y - nodes[0]->y;
    out[2] = nodes[1]->z - nodes[0]->z;
}

void CEdge::Midpoint(double* out) const
{
    out[0] = 0.5 * (nodes[0]->x + nodes[1]->x);
    out[1] = 0.5 * (nodes[0]->y + nodes[1]->y);
    out[2] = 0.5 * (nodes[0]->z + nodes[1]->z);
}

// The product is taken in the order edge, then v, so swapping the end nodes flips the result: an
// edge along +x with v = +z gives (0, -1, 0).
void CEdge::CrossProductUnit(const double* v, double* out) const
{
    double d[3];
    DirectionVector(d);
    MCrossProduct(d, v, out);
    MNormalizeVector(out, 3);
}

void CEdge::Print(std::ostream& os) const
{
    os << "Edge: " << index << std::endl;
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        // A skipped slot keeps its number, so the middle node prints as 2.
        if (!nodes[i])
            continue;
        os << "Node: " << i << std::endl;
        nodes[i]->Print(os);
    }
    os << std::endl;
}
}  // namespace Mesh_Group

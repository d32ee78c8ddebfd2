// A mesh edge, shared by the elements around it.
#pragma once

#include <array>
#include <iosfwd>
#include <memory>

#include "mesh/core.h"

namespace Mesh_Group
{
class CNode;

class CEdge : public CCore
{
public:
    CEdge(long index_, bool quadratic_);

    // Distance between the two end nodes.
    double ComputeLength() const;
    // True when both edges join the same two node objects, in either order.
    bool operator==(const CEdge& other) const;
    // out = end node 1 - end node 0
    void DirectionVector(double* out) const;
    // out = mean of the two end nodes
    void Midpoint(double* out) const;
    // out = unit((end node 1 - end node 0) x v)
    void CrossProductUnit(const double* v, double* out) const;
    // "Edge: <index>", then "Node: <slot>" and the node for every filled slot.
    void Print(std::ostream& os) const;

    // End node 0, end node 1 and the middle node (null until quadratic nodes
    // are built). Not owned: the mesh's node list owns the nodes.
    std::array<CNode*, 3> nodes{};
    // Normal velocity on the edge; allocated by the fluid momentum process.
    std::unique_ptr<std::array<double, 3>> normal_velocity;
};
static_assert(alignof(CEdge) <= kEntityAlignment, "the entity pools align to 8 bytes");
}  // namespace Mesh_Group

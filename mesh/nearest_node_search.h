// Nearest mesh nodes for many points at once: the nodes binned in a grid of
// the x-y plane, searched ring by ring outwards from the point's cell.
//
// Every answer equals CFEMesh::FindNearestNode for the same point (the same
// squared distances, the lower position among equally near nodes); a query
// costs about the nodes of a few cells instead of all nodes. The search
// keeps the node coordinates it was built with: rebuild it after the nodes
// move.
#pragma once

#include <vector>

class CFEMesh;

class NearestNodeSearch
{
public:
    // The nodes in use of the mesh (CFEMesh::NodeCountByOrder).
    explicit NearestNodeSearch(const CFEMesh& mesh);

    // Position of the node nearest to the point; -1 for a mesh without nodes.
    long Find(const double* point) const;
    template <typename Point>
    long Find(const Point& point) const
    {
        const double xyz[3] = {point[0], point[1], point[2]};
        return Find(xyz);
    }

private:
    long CellOf(double v, double origin, long count) const;

    std::vector<double> xyz_;       // node coordinates, three per node
    double x0_ = 0.0, y0_ = 0.0;    // lower-left corner of the grid
    double h_ = 1.0;                // cell width
    long nx_ = 1, ny_ = 1;          // cells along x and y
    std::vector<long> cell_start_;  // per cell (row-major, x fastest), nx * ny + 1 entries
    std::vector<long> cell_nodes_;  // node positions, ascending within each cell
};

#include "mesh/nearest_node_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mesh/mesh.h"

NearestNodeSearch::NearestNodeSearch(const CFEMesh& mesh)
{
    const long n = std::min(mesh.NodeCountByOrder(), static_cast<long>(mesh.node_list.size()));
    if (n <= 0) return;
    xyz_.reserve(static_cast<std::size_t>(3 * n));
    double x1 = -std::numeric_limits<double>::infinity(), y1 = x1;
    x0_ = y0_ = std::numeric_limits<double>::infinity();
    for (long i = 0; i < n; ++i)
    {
        const Mesh_Group::CNode& node = *mesh.node_list[static_cast<std::size_t>(i)];
        xyz_.insert(xyz_.end(), {node.x, node.y, node.z});
        x0_ = std::min(x0_, node.x);
        x1 = std::max(x1, node.x);
        y0_ = std::min(y0_, node.y);
        y1 = std::max(y1, node.y);
    }
    // About one node per cell: h^2 = area / n, or the longer side / n for
    // nodes along a line; one cell for nodes on one spot (or not finite).
    const double ex = x1 - x0_, ey = y1 - y0_;
    const double count = static_cast<double>(n);
    h_ = std::max(std::sqrt(ex * ey / count), std::max(ex, ey) / count);
    if (!(h_ > 0.0) || !std::isfinite(h_))
    {
        h_ = 1.0;
        nx_ = ny_ = 1;
    }
    else
    {
        nx_ = std::min(static_cast<long>(ex / h_) + 1, n + 1);
        ny_ = std::min(static_cast<long>(ey / h_) + 1, n + 1);
    }
    if (!std::isfinite(x0_) || !std::isfinite(y0_)) x0_ = y0_ = 0.0;

    // The nodes of each cell, in ascending position (counting sort).
    std::vector<long> cell(static_cast<std::size_t>(n));
    cell_start_.assign(static_cast<std::size_t>(nx_ * ny_ + 1), 0);
    for (long i = 0; i < n; ++i)
    {
        const std::size_t k = static_cast<std::size_t>(3 * i);
        cell[static_cast<std::size_t>(i)] =
            CellOf(xyz_[k + 1], y0_, ny_) * nx_ + CellOf(xyz_[k], x0_, nx_);
        ++cell_start_[static_cast<std::size_t>(cell[static_cast<std::size_t>(i)]) + 1];
    }
    for (std::size_t c = 1; c < cell_start_.size(); ++c) cell_start_[c] += cell_start_[c - 1];
    std::vector<long> fill(cell_start_.begin(), cell_start_.end() - 1);
    cell_nodes_.resize(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i)
        cell_nodes_[static_cast<std::size_t>(fill[static_cast<std::size_t>(cell[i])]++)] = i;
}

long NearestNodeSearch::CellOf(double v, double origin, long count) const
{
    const double q = std::floor((v - origin) / h_);
    if (!(q > 0.0)) return 0;
    return q >= static_cast<double>(count) ? count - 1 : static_cast<long>(q);
}

long NearestNodeSearch::Find(const double* p) const
{
    if (xyz_.empty()) return -1;
    const long cx = CellOf(p[0], x0_, nx_), cy = CellOf(p[1], y0_, ny_);
    long best = -1;
    double best_d2 = std::numeric_limits<double>::infinity();
    auto scan = [&](long i, long j)
    {
        if (i < 0 || i >= nx_ || j < 0 || j >= ny_) return;
        const std::size_t c = static_cast<std::size_t>(j * nx_ + i);
        for (long k = cell_start_[c]; k < cell_start_[c + 1]; ++k)
        {
            const long node = cell_nodes_[static_cast<std::size_t>(k)];
            const double* x = &xyz_[static_cast<std::size_t>(3 * node)];
            // The same squared distance as CFEMesh::FindNearestNode.
            const double dx = x[0] - p[0];
            const double dy = x[1] - p[1];
            const double dz = x[2] - p[2];
            const double d = dx * dx + dy * dy + dz * dz;
            if (d < best_d2 || (d == best_d2 && node < best))
            {
                best_d2 = d;
                best = node;
            }
        }
    };
    // Ring r: the cells (i, j) with max(|i - cx|, |j - cy|) = r; the rings
    // end where one covers the whole grid.
    const long rings = std::max(nx_, ny_);
    for (long r = 0; r < rings; ++r)
    {
        const long i0 = cx - r, i1 = cx + r, j0 = cy - r, j1 = cy + r;
        for (long i = i0; i <= i1; ++i)
        {
            scan(i, j0);
            if (j1 != j0) scan(i, j1);
        }
        for (long j = j0 + 1; j < j1; ++j)
        {
            scan(i0, j);
            scan(i1, j);
        }
        // The cells beyond ring r lie beyond these lines: in x-y the point
        // is at least this far from them (less a margin for the rounding of
        // the cell bounds).
        double gap = std::numeric_limits<double>::infinity();
        if (i0 > 0) gap = std::min(gap, p[0] - (x0_ + static_cast<double>(i0) * h_));
        if (i1 < nx_ - 1) gap = std::min(gap, x0_ + static_cast<double>(i1 + 1) * h_ - p[0]);
        if (j0 > 0) gap = std::min(gap, p[1] - (y0_ + static_cast<double>(j0) * h_));
        if (j1 < ny_ - 1) gap = std::min(gap, y0_ + static_cast<double>(j1 + 1) * h_ - p[1]);
        if (gap == std::numeric_limits<double>::infinity()) break;  // no cell beyond
        gap -= 1e-9 * h_;
        if (best >= 0 && gap > 0.0 && best_d2 < gap * gap) break;
    }
    // Distances that are not numbers: the first node, as the full search.
    return best < 0 ? 0 : best;
}

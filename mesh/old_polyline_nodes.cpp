// Mesh nodes near a polyline of the global geometry store, searched in the
// x-y plane with a tolerance that doubles until a node is found.
#include <cmath>
#include <iostream>

#include "control/base/messages.h"
#include "geometry/gli_store.h"
#include "geometry/vector_arithmetic.h"
#include "mesh/mesh.h"

// Fills three parallel lists: entry i of the result, of search_distances and of search_segments
// describe the same node. Nodes come in mesh order, not in order along the polyline.
void CFEMesh::CollectNodesAlongOldPolyline(CGLPolyline& polyline, std::vector<long>& out) const
{
    std::vector<double>& distances = polyline.search_distances;
    std::vector<int>& segments = polyline.search_segments;
    distances.clear();
    segments.clear();
    out.clear();

    // This check must come first: k - 1 below would wrap around for a polyline without points.
    const std::size_t k = polyline.point_vector.size();
    if (k < 2)
        ExitWithError("Error in CFEMesh::CollectNodesAlongOldPolyline: polyline \"" +
                      polyline.name + "\" has " + std::to_string(k) +
                      (k == 1 ? " point" : " points") + "; a node search needs two at least");

    // The points in the x-y plane, and the segment lengths s_j.
    std::vector<std::array<double, 3>> p(k);
    // With z set to 0 here and for the nodes, nodes above one another match alike.
    for (std::size_t i = 0; i < k; ++i)
        p[i] = {polyline.point_vector[i]->x, polyline.point_vector[i]->y, 0.0};
    std::vector<double> s(k - 1);
    for (std::size_t j = 0; j + 1 < k; ++j) s[j] = MPointDistance(p[j].data(), p[j + 1].data());

    const double eps = polyline.epsilon;
    double f = 1.0;
    for (int doublings = 0;; ++doublings)
    {
        const double tolerance = eps * f;
        for (std::size_t n = 0; n < node_list.size(); ++n)
        {
            const double X[3] = {node_list[n]->x, node_list[n]->y, 0.0};
            for (std::size_t j = 0; j + 1 < k; ++j)
            {
                if (s[j] < kGeometryEpsilon) continue;  // coinciding points: no segment
                const double* A = p[j].data();
                const double* B = p[j + 1].data();
                if (CalcDistancePointToLine(X, A, B) > tolerance) continue;
                double q[3];
                MCalcProjectionOfPointOnLine(X, A, B, q);
                const double a = MPointDistance(A, q);
                const double b = MPointDistance(B, q);
                // The excess a + b - s is twice the overshoot past an end. On a segment of length
                // 10, a projection 1 beyond B gives 11 + 1 - 10 = 2, which a tolerance of 2
                // accepts.
                if (a + b - s[j] > tolerance) continue;
                // The distance is measured from the start of segment j, not of the polyline; the
                // break leaves each node with its first matching segment.
                distances.push_back(a);
                segments.push_back(static_cast<int>(j));
                out.push_back(static_cast<long>(n));
                break;
            }
        }
        if (!out.empty()) break;
        // The last pass uses epsilon times 2^30.
        if (doublings == kMaxToleranceDoublings)
        {
            std::cerr << "Warning in CFEMesh::CollectNodesAlongOldPolyline: no mesh node lies "
                         "near polyline \""
                      << polyline.name << "\", not even within " << tolerance
                      << "; it gets no nodes" << std::endl;
            return;
        }
        f *= 2.0;
    }
    if (f > 1.0) std::cout << "!!! Epsilon increased in sources!" << std::endl;
}

/*
 * Searches the mesh nodes along a polyline once, in the constructor, and keeps the answer for
 * later reading. Each pass projects the nodes on every segment, and the tolerance doubles until a
 * corner node qualifies. Corner nodes are then sorted by their distance along the polyline, and
 * middle nodes follow without distances, so only the first corner_node_count ids have an entry in
 * distances.
 */
#include "mesh/polyline_mesh_nodes.h"

#include <algorithm>
#include <iostream>

#include "control/base/messages.h"
#include "geometry/geo_polyline.h"
#include "geometry/point_distances.h"
#include "geometry/quicksort.h"
#include "mesh/mesh.h"

PolylineMeshNodes::PolylineMeshNodes(const GEOLIB::Polyline* polyline_, const CFEMesh* mesh_)
    : polyline(polyline_), mesh(mesh_)
{
    const std::size_t m = polyline->pointCount();
    if (m < 2)
        ExitWithError("Error in CFEMesh::NodeIdsOnPolyline: polyline \"" +
                      mesh->PolylineName(*polyline) + "\" has " + std::to_string(m) +
                      (m == 1 ? " point" : " points") + "; a node search needs two at least");

    // Negative counts become 0 before the cast, which would turn them into huge sizes. Positions
    // below Nc are treated as corner nodes.
    const std::size_t Nt = std::min(static_cast<std::size_t>(std::max(mesh->total_node_count, 0L)),
                                    mesh->node_list.size());
    const std::size_t Nc =
        std::min(static_cast<std::size_t>(std::max(mesh->corner_node_count, 0L)), Nt);
    std::vector<char> taken(Nc, 0);
    std::vector<std::size_t> middle_nodes;
    double tau = mesh->GetGeometricTolerance();
    for (int doublings = 0; corner_node_count == 0; ++doublings)
    {
        // Passes 0 to 30 have run by now, and tau was doubled after the last one, hence tau / 2 in
        // the message.
        if (doublings > kMaxToleranceDoublings)
        {
            std::cerr << "Warning in CFEMesh::NodeIdsOnPolyline: no mesh node lies near polyline \""
                      << mesh->PolylineName(*polyline) << "\", not even within " << tau / 2
                      << "; it gets no nodes" << std::endl;
            middle_nodes.clear();
            break;
        }
        for (std::size_t i = 0; i + 1 < m; ++i)
        {
            const double* Pi = polyline->pointAt(i)->getData();
            const double* Pj = polyline->pointAt(i + 1)->getData();
            if (squaredDistance(Pi, Pj) == 0.0) continue;  // no segment to project on
            for (std::size_t j = 0; j < Nt; ++j)
            {
                const Mesh_Group::CNode& node = *mesh->node_list[j];
                const double X[3] = {node.x, node.y, node.z};
                double lambda = 0.0, a = 0.0;
                const double d = projectionDistances(X, Pi, Pj, lambda, a);
                // Written as a negated condition so that a distance or lambda that is not a number
                // is rejected.
                if (!(d <= tau && 0.0 <= lambda && lambda <= 1.0)) continue;
                if (j >= Nc)
                    middle_nodes.push_back(j);
                else if (!taken[j])
                {
                    taken[j] = 1;
                    node_ids.push_back(j);
                    // A node projected 2 into the second segment, after a first one of length 5,
                    // gets 7.
                    distances.push_back(a + polyline->lengthAt(i));
                    ++corner_node_count;
                }
            }
        }
        if (corner_node_count == 0) tau *= 2.0;
    }
    // Must run before the middle nodes are appended, while ids and distances still match one to
    // one.
    SortDistancesWithPermutation(distances, 0, distances.size(), node_ids);
    node_ids.insert(node_ids.end(), middle_nodes.begin(), middle_nodes.end());
}

// Distances 7, 2 with ids 4, 9 become 2, 7 with 9, 4.
void SortDistancesWithPermutation(std::vector<double>& distances, std::size_t first,
                                  std::size_t end, std::vector<std::size_t>& ids)
{
    // An entry goes left of the pivot v when v >= its distance.
    quicksortWithCompanion(distances, first, end, ids, [](double d, double v) { return v >= d; });
}

/*
 * Finds how far along a polyline mesh nodes lie and interpolates support values at those lengths.
 * The mesh supplies the distances of the first nodes, and RunningLength projects the remaining
 * ones onto the segments. FoundNodeDistancesAlongPolyline first checks that a caller's nodes start
 * with those found on the polyline; its distances can then go to InterpolateAlongPolylinePoints as
 * lengths. The search tolerance is shared state of the mesh that is changed for a time and put
 * back.
 */
#include "conditions/polyline_node_distances.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "conditions/surface_point_values.h"
#include "geometry/geo_polyline.h"
#include "geometry/linear_interpolation.h"
#include "geometry/point_distances.h"
#include "mesh/mesh.h"

namespace
{
// The running length of the foot of the point on the nearest segment whose
// span holds the foot; the nearer end point when no span does.
double RunningLength(const GEOLIB::Polyline& polyline, const double* x)
{
    double best = std::numeric_limits<double>::infinity();
    double length = 0.0;
    for (std::size_t i = 0; i + 1 < polyline.pointCount(); ++i)
    {
        const double* a = polyline.pointAt(i)->getData();
        const double* b = polyline.pointAt(i + 1)->getData();
        // A segment without length has no direction to project onto.
        if (squaredDistance(a, b) == 0.0)
            continue;
        double lambda = 0.0;
        double along = 0.0;
        const double d = projectionDistances(x, a, b, lambda, along);
        // On the line (0,0), (10,0), (10,5) the point (10,2) lies 2 from the first segment and 0
        // from the second, so its length becomes 10 + 2 = 12. At equal distance the earlier
        // segment wins.
        if (lambda >= 0.0 && lambda <= 1.0 && d < best)
        {
            best = d;
            length = polyline.lengthAt(i) + along;
        }
    }
    // The test for no points also keeps pointCount() - 1 below from wrapping around. A point
    // equally far from both ends gets 0.
    if (best < std::numeric_limits<double>::infinity() || polyline.pointCount() == 0)
        return length;
    const std::size_t last = polyline.pointCount() - 1;
    return squaredDistance(x, polyline.pointAt(0)->getData()) <=
                   squaredDistance(x, polyline.pointAt(last)->getData())
               ? 0.0
               : polyline.lengthAt(last);
}
}  // namespace

void NodeDistancesAlongPolyline(CFEMesh& mesh, const GEOLIB::Polyline& polyline,
                                const std::vector<std::size_t>& ids, std::vector<double>& distances)
{
    distances.clear();
    mesh.NodeDistancesOnPolyline(polyline, distances);
    if (distances.size() > ids.size())
        distances.resize(ids.size());
    // With five ids and three distances from the mesh, ids[3] and ids[4] are projected here.
    // Afterwards there is one distance per id, in the same order.
    for (std::size_t k = distances.size(); k < ids.size(); ++k)
    {
        const Mesh_Group::CNode& node = *mesh.node_list[ids[k]];
        const double x[3] = {node.x, node.y, node.z};
        distances.push_back(RunningLength(polyline, x));
    }
}

void NodesOnPolylineWithin(CFEMesh& mesh, const GEOLIB::Polyline& polyline, double epsilon,
                           std::vector<std::size_t>& ids, std::vector<double>* distances)
{
    const double tolerance = mesh.geometric_tolerance;
    // The node search reads the tolerance from the mesh, so it is replaced for these calls. Any
    // way out added below must restore it first.
    mesh.geometric_tolerance = epsilon;
    mesh.NodeIdsOnPolyline(polyline, ids);
    if (distances)
        NodeDistancesAlongPolyline(mesh, polyline, ids, *distances);
    mesh.geometric_tolerance = tolerance;
}

bool FoundNodeDistancesAlongPolyline(CFEMesh& mesh, const GEOLIB::Polyline& polyline,
                                     double epsilon, const std::vector<std::size_t>& nodes,
                                     std::vector<double>& distances)
{
    std::vector<std::size_t> ids;
    NodesOnPolylineWithin(mesh, polyline, epsilon, ids, nullptr);
    std::vector<double> corners;
    // Runs with the mesh's own tolerance, which has been restored by now, just like the distance
    // search in the last step.
    mesh.NodeDistancesOnPolyline(polyline, corners);
    // The sizes are compared first so that std::equal cannot read past either list.
    if (nodes.size() < corners.size() || ids.size() < corners.size() ||
        !std::equal(ids.begin(), ids.begin() + static_cast<long>(corners.size()), nodes.begin()))
        return false;
    // RenewLinearPolylineBoundaryValues turns a negative node number into the node count, which is
    // refused here before it is used as an index.
    for (std::size_t node : nodes)
        if (node >= mesh.node_list.size())
            return false;
    NodeDistancesAlongPolyline(mesh, polyline, nodes, distances);
    return true;
}

std::size_t InterpolateAlongPolylinePoints(const GEOLIB::Polyline& polyline,
                                           const std::vector<int>& point_ids,
                                           const std::vector<double>& point_values,
                                           const std::vector<double>& lengths,
                                           std::vector<double>& values, const SupportScale& scale)
{
    std::vector<std::pair<double, double>> supports;
    const std::size_t n = std::min(point_ids.size(), point_values.size());
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = 0; i < polyline.pointCount(); ++i)
            if (static_cast<long>(polyline.pointIdAt(i)) == point_ids[j])
            {
                const double value = SupportValue(point_values[j]);
                supports.emplace_back(polyline.lengthAt(i), scale ? value * scale(j) : value);
                // Only the first match counts, so a point that closes the polyline on itself
                // supports its start, not its end.
                break;
            }
    // Points may be listed in any order but are interpolated by ascending length. Values 4 at
    // length 10 and 2 at length 0 are swapped, and a node at length 5 gets 3.
    std::stable_sort(supports.begin(), supports.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> at;
    std::vector<double> given;
    for (const auto& [length, value] : supports)
    {
        at.push_back(length);
        given.push_back(value);
    }
    MATHLIB::LinearInterpolation(at, given, lengths, values);
    // Can be smaller than the number of points given, since those not on the polyline are left
    // out.
    return supports.size();
}

#include "conditions/polyline_node_distances.h"

#include <limits>

#include "geometry/geo_polyline.h"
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
        if (squaredDistance(a, b) == 0.0)
            continue;
        double lambda = 0.0;
        double along = 0.0;
        const double d = projectionDistances(x, a, b, lambda, along);
        if (lambda >= 0.0 && lambda <= 1.0 && d < best)
        {
            best = d;
            length = polyline.lengthAt(i) + along;
        }
    }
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
    for (std::size_t k = distances.size(); k < ids.size(); ++k)
    {
        const Mesh_Group::CNode& node = *mesh.node_list[ids[k]];
        const double x[3] = {node.x, node.y, node.z};
        distances.push_back(RunningLength(polyline, x));
    }
}

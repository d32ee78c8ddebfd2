// The mesh nodes found on a GEOLIB polyline and their running lengths along
// it.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace GEOLIB
{
class Polyline;
}
class CFEMesh;

// The length along the polyline, from its first point to the node's foot on
// it, of every node of ids, given in the order of CFEMesh::NodeIdsOnPolyline:
// the mesh's own distances for the corner nodes that come first, the foot on
// the nearest segment for the middle nodes after them. Replaces distances.
void NodeDistancesAlongPolyline(CFEMesh& mesh, const GEOLIB::Polyline& polyline,
                                const std::vector<std::size_t>& ids, std::vector<double>& distances);

// The nodes of CFEMesh::NodeIdsOnPolyline, searched with epsilon (the
// polyline's own tolerance) in place of the mesh's geometric tolerance,
// which is restored afterwards; with distances, also their running lengths
// (NodeDistancesAlongPolyline).
void NodesOnPolylineWithin(CFEMesh& mesh, const GEOLIB::Polyline& polyline, double epsilon,
                           std::vector<std::size_t>& ids, std::vector<double>* distances);

// The running lengths of nodes that CFEMesh::NodeIdsOnPolyline found on
// the polyline earlier (searched with epsilon), given in its order with or
// without the middle nodes. False, with distances untouched, when the nodes
// do not begin with the polyline's corner nodes or name no node of the mesh.
bool FoundNodeDistancesAlongPolyline(CFEMesh& mesh, const GEOLIB::Polyline& polyline,
                                     double epsilon, const std::vector<std::size_t>& nodes,
                                     std::vector<double>& distances);

// The factor of the supporting value of point line j (called once for each
// line whose point lies on the polyline, in line order).
using SupportScale = std::function<double(std::size_t j)>;

// The values at the running lengths, interpolated linearly between the
// polyline's points named by point_ids (the first point of each number),
// taken in the order of their running length on the polyline, whatever the
// order of the lists; values smaller in magnitude than the machine epsilon
// count as 1e-20, and then are multiplied by scale(j) when a scale is given.
// Ids that name no point of the polyline are passed over. Answers the number
// of supporting points found (0: every value is 0).
std::size_t InterpolateAlongPolylinePoints(const GEOLIB::Polyline& polyline,
                                           const std::vector<int>& point_ids,
                                           const std::vector<double>& point_values,
                                           const std::vector<double>& lengths,
                                           std::vector<double>& values,
                                           const SupportScale& scale = SupportScale());

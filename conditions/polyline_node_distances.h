// Running lengths along a GEOLIB polyline of the mesh nodes found on it.
#pragma once

#include <cstddef>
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

// Mesh nodes and elements along GEOLIB polylines, answered from the mesh's
// per-polyline cache.
#include <algorithm>

#include "geometry/geo_objects.h"
#include "mesh/mesh.h"

// Finds the mesh nodes, distances and elements that belong to a polyline. Cache entries are keyed
// by the polyline's address, not its points, and are built on the first request. Node lists are
// cut to the corner nodes unless quadratic_mode is set, and the element search works from that cut
// list, whereas distances are taken from the entry whole.
const PolylineMeshNodes& CFEMesh::PolylineNodes(const GEOLIB::Polyline& polyline)
{
    for (const PolylineMeshNodes& entry : polyline_node_cache)
        if (entry.GetPolyline() == &polyline) return entry;
    polyline_node_cache.emplace_back(&polyline, this);
    return polyline_node_cache.back();
}

void CFEMesh::NodeIdsOnPolyline(const GEOLIB::Polyline& polyline, std::vector<std::size_t>& out)
{
    out.clear();
    const PolylineMeshNodes& entry = PolylineNodes(polyline);
    const std::vector<std::size_t>& ids = entry.NodeIds();
    // The cut needs the entry to list its corner nodes first: with 3 corner nodes and 2 middle
    // nodes, linear mode copies the first 3 of 5.
    const std::size_t n = quadratic_mode ? ids.size() : entry.corner_node_count;
    out.assign(ids.begin(), ids.begin() + static_cast<long>(n));
}

void CFEMesh::CollectNodesOnPolyline(const GEOLIB::Polyline& polyline, std::vector<long>& out)
{
    std::vector<std::size_t> ids;
    NodeIdsOnPolyline(polyline, ids);
    // Appends, so what the caller already holds in `out` stays.
    for (std::size_t id : ids) out.push_back(static_cast<long>(id));
}

void CFEMesh::NodeDistancesOnPolyline(const GEOLIB::Polyline& polyline, std::vector<double>& out)
{
    const std::vector<double>& distances = PolylineNodes(polyline).Distances();
    out.insert(out.end(), distances.begin(), distances.end());
}

void CFEMesh::CollectElementsOnPolyline(const GEOLIB::Polyline& polyline, std::vector<long>& out)
{
    std::vector<std::size_t> ids;
    NodeIdsOnPolyline(polyline, ids);
    out.clear();
    // One flag per mesh node spares searching the id list for each edge end.
    std::vector<char> on_polyline(node_list.size(), 0);
    for (std::size_t id : ids)
        if (id < on_polyline.size()) on_polyline[id] = 1;
    auto on = [&](const Mesh_Group::CElem& e, int local)
    {
        if (local < 0 || static_cast<std::size_t>(local) >= e.node_indices.size()) return false;
        const long node = e.node_indices[local];
        return node >= 0 && static_cast<std::size_t>(node) < on_polyline.size() &&
               on_polyline[node];
    };
    for (std::size_t i = 0; i < element_list.size(); ++i)
    {
        const Mesh_Group::CElem& e = *element_list[i];
        for (int edge = 0; edge < e.edge_count; ++edge)
        {
            int ends[2] = {-1, -1};
            e.GetLocalIndicesOfEdgeNodes(edge, ends);
            // An element is entered once per matching edge, so a triangle with two edges on the
            // polyline appears twice.
            if (on(e, ends[0]) && on(e, ends[1])) out.push_back(static_cast<long>(i));
        }
    }
}

std::string CFEMesh::PolylineName(const GEOLIB::Polyline& polyline) const
{
    std::string name;
    if (geo_objects && geo_objects->findPolylineName(&polyline, name)) return name;
    return "(unnamed)";
}

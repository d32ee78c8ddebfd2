// Fluxes that a process gives to the output: the total flux of the element
// velocities across a polyline.
#include "processes/output_fluxes.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>
#include <utility>

#include "geometry/gli_store.h"
#include "geometry/vector_arithmetic.h"
#include "mesh/mesh.h"
#include "processes/process.h"

std::vector<PolylineEdge> ElementEdgesOnPolyline(CFEMesh& mesh, const GEOLIB::Polyline& polyline)
{
    const double tolerance = mesh.geometric_tolerance;
    if (const CGLPolyline* gli = GEOPolylineByName(mesh.PolylineName(polyline)))
        mesh.geometric_tolerance = gli->epsilon;
    std::vector<std::size_t> ids;
    mesh.NodeIdsOnPolyline(polyline, ids);
    mesh.geometric_tolerance = tolerance;

    std::vector<char> on(mesh.node_list.size(), 0);
    for (std::size_t id : ids)
        if (id < on.size()) on[id] = 1;
    auto on_polyline = [&on](long node)
    { return node >= 0 && static_cast<std::size_t>(node) < on.size() && on[node]; };

    std::vector<PolylineEdge> edges;
    std::set<std::pair<long, long>> seen;
    for (std::size_t i = 0; i < mesh.element_list.size(); ++i)
    {
        const Mesh_Group::CElem& e = *mesh.element_list[i];
        if (e.dimension != 2) continue;
        for (int k = 0; k < e.edge_count; ++k)
        {
            int ends[2] = {-1, -1};
            e.GetLocalIndicesOfEdgeNodes(k, ends);
            if (ends[0] < 0 || ends[1] < 0 ||
                static_cast<std::size_t>(std::max(ends[0], ends[1])) >= e.node_indices.size())
                continue;
            const long a = e.node_indices[ends[0]];
            const long b = e.node_indices[ends[1]];
            if (!on_polyline(a) || !on_polyline(b)) continue;
            if (!seen.insert({std::min(a, b), std::max(a, b)}).second) continue;
            edges.push_back({static_cast<long>(i), {a, b}});
        }
    }
    return edges;
}

CNQProcess* FluxVelocityProcess(CNQProcess& process)
{
    return ProcessTypeIsFlow(process.GetPcsType()) ? &process : FindProcessByType(GROUNDWATER_FLOW);
}

std::array<double, 3> ElementPlaneNormal(const CFEMesh& mesh, long element)
{
    std::array<double, 3> normal{};
    const Mesh_Group::CElem& e = *mesh.element_list[element];
    if (e.node_indices.size() < 3) return normal;
    const std::array<double, 3> p0 = mesh.node_list[e.node_indices[0]]->Coordinates();
    const std::array<double, 3> p1 = mesh.node_list[e.node_indices[1]]->Coordinates();
    const std::array<double, 3> p2 = mesh.node_list[e.node_indices[2]]->Coordinates();
    const double u[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double v[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    // n = unit((p1 - p0) x (p2 - p0))
    MCrossProduct(u, v, normal.data());
    MNormalizeVector(normal.data(), 3);
    return normal;
}

double CNQProcess::CalcELEFluxes(const GEOLIB::Polyline& polyline)
{
    static const char* const names[] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};
    CNQProcess* velocity_process = FluxVelocityProcess(*this);
    int columns[3] = {-1, -1, -1};
    for (int k = 0; k < 3; ++k)
    {
        columns[k] = velocity_process ? velocity_process->FindElementValueIndex(names[k]) : -1;
        if (columns[k] < 0)
        {
            std::cout << k << " " << columns[k] << "Velocity output is not specified" << std::endl;
            return 0.0;
        }
    }
    if (!mesh) return 0.0;

    double total = 0.0;
    for (const PolylineEdge& edge : ElementEdgesOnPolyline(*mesh, polyline))
    {
        const Mesh_Group::CElem& e = *mesh->element_list[edge.element];
        const std::array<double, 3> normal = ElementPlaneNormal(*mesh, edge.element);
        const std::array<double, 3> a = mesh->node_list[edge.nodes[0]]->Coordinates();
        const std::array<double, 3> b = mesh->node_list[edge.nodes[1]]->Coordinates();
        double direction[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double length = MVectorNorm(direction, 3);
        // n = unit((b - a) x element normal), in the element's plane
        double n[3];
        MCrossProduct(direction, normal.data(), n);
        if (MNormalizeVector(n, 3) == 0.0) continue;
        double v[3];
        for (int k = 0; k < 3; ++k) v[k] = velocity_process->FetchElementValue(edge.element, columns[k]);
        // |F| = |(v . n) n| L A = |v . n| L A
        total += std::fabs(MDotProduct3(v, n)) * length * e.area;
    }
    return total;
}

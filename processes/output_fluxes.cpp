// Fluxes that a process gives to the output: the total flux of the element
// velocities across a polyline, and the inner flux of a node, assembled from
// the elements next to it on one side of the flow.
#include "processes/output_fluxes.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>
#include <utility>

#include "geometry/gli_store.h"
#include "geometry/vector_arithmetic.h"
#include "mesh/mesh.h"
#include "control/base/messages.h"
#include "fem/scalar_element.h"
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

int FluxVelocityColumns(CNQProcess& process, int columns[3])
{
    static const char* const names[] = {"VELOCITY1_X", "VELOCITY1_Y", "VELOCITY1_Z"};
    const CNQProcess* velocity_process = FluxVelocityProcess(process);
    for (int k = 0; k < 3; ++k)
    {
        columns[k] = velocity_process ? velocity_process->FindElementValueIndex(names[k]) : -1;
        if (columns[k] < 0) return k;
    }
    return -1;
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
    int columns[3];
    const int missing = FluxVelocityColumns(*this, columns);
    if (missing >= 0)
    {
        std::cout << missing << " " << -1 << "Velocity output is not specified" << std::endl;
        return 0.0;
    }
    const CNQProcess* velocity_process = FluxVelocityProcess(*this);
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

namespace
{
const char kNotImplemented[] =
    "Warning in CNQProcess::AssembleParabolicEquationRHSVector - not implemented for this element "
    "type";
}  // namespace

void CNQProcess::AssembleParabolicEquationRHSVector(long node, const std::vector<char>* on_polyline)
{
    int columns[3];
    const int missing = FluxVelocityColumns(*this, columns);
    if (missing >= 0)
    {
        std::cout << -1 << missing
                  << " Warning in CNQProcess::AssembleParabolicEquationRHSVector - no PCS-VEL data"
                  << std::endl;
        return;
    }
    const CNQProcess* velocity_process = FluxVelocityProcess(*this);
    if (!mesh || node < 0 || node >= static_cast<long>(mesh->node_list.size())) return;
    if (!fem)
        ExitWithError("Error in CNQProcess::AssembleParabolicEquationRHSVector: " + TypeName() +
                      " has no element object");
    const Mesh_Group::CNode& X = *mesh->node_list[node];
    const std::vector<long>& adjacent = X.connected_elements;
    auto marked_edge = [&](const Mesh_Group::CEdge& edge)
    {
        if (!on_polyline) return true;
        for (int k = 0; k < 2; ++k)
        {
            const long n = edge.nodes[k] ? edge.nodes[k]->equation_index : -1;
            if (n < 0 || static_cast<std::size_t>(n) >= on_polyline->size() || !(*on_polyline)[n])
                return false;
        }
        return true;
    };

    // First pass: which line elements take part, and the edge (and its
    // in-plane normal n) that divides the triangles: the first marked edge
    // of the last triangle that has one; without any, the last edge of the
    // last triangle. The marks are this pass's own; the elements' active
    // marks are left alone.
    std::vector<char> takes_part(adjacent.size(), 0);
    const Mesh_Group::CEdge* dividing_edge = nullptr;
    bool dividing_edge_marked = false;
    double n[3] = {0.0, 0.0, 0.0};
    for (std::size_t a = 0; a < adjacent.size(); ++a)
    {
        const Mesh_Group::CElem& e = *mesh->element_list[adjacent[a]];
        if (e.type == MshElemType::LINE)
        {
            double v[3];
            for (int k = 0; k < 3; ++k)
                v[k] = velocity_process->FetchElementValue(adjacent[a], columns[k]);
            // t = (v_y, v_x, v_z); the element takes part when t . (centroid - X) < 0
            const double t[3] = {v[1], v[0], v[2]};
            const double d[3] = {e.centroid[0] - X.x, e.centroid[1] - X.y, e.centroid[2] - X.z};
            takes_part[a] = adjacent.size() == 1 || MDotProduct3(t, d) < 0.0;
            continue;
        }
        if (e.type != MshElemType::TRI || e.edges.empty() || !e.edges.back())
        {
            std::cout << kNotImplemented << std::endl;
            continue;
        }
        const Mesh_Group::CEdge* taken = nullptr;
        for (const Mesh_Group::CEdge* edge : e.edges)
            if (edge && marked_edge(*edge))
            {
                taken = edge;
                break;
            }
        if (!taken && dividing_edge_marked) continue;
        dividing_edge_marked = taken != nullptr;
        dividing_edge = taken ? taken : e.edges.back();
        const std::array<double, 3> normal = ElementPlaneNormal(*mesh, adjacent[a]);
        dividing_edge->CrossProductUnit(normal.data(), n);
    }
    if (dividing_edge && !dividing_edge_marked) std::cout << kNotImplemented << std::endl;

    // The triangles on the side n points to (d = centroid - midpoint of the
    // dividing edge, n . d >= 0); a node on the boundary of the mesh has
    // triangles on one side only, which is then taken.
    double midpoint[3] = {0.0, 0.0, 0.0};
    if (dividing_edge) dividing_edge->Midpoint(midpoint);
    auto side = [&](const Mesh_Group::CElem& e)
    {
        const double d[3] = {e.centroid[0] - midpoint[0], e.centroid[1] - midpoint[1],
                             e.centroid[2] - midpoint[2]};
        return MDotProduct3(n, d);
    };
    bool any_on_side = false;
    for (long a : adjacent)
    {
        const Mesh_Group::CElem& e = *mesh->element_list[a];
        any_on_side = any_on_side || (e.type == MshElemType::TRI && side(e) > 0.0);
    }
    if (!any_on_side)
        for (double& component : n) component = -component;

    // Second pass: the terms of the elements on the side n points to.
    for (std::size_t a = 0; a < adjacent.size(); ++a)
    {
        Mesh_Group::CElem& e = *mesh->element_list[adjacent[a]];
        if (e.type == MshElemType::LINE)
        {
            if (!takes_part[a]) continue;
            std::cout << e.index << std::endl;
        }
        else if (e.type == MshElemType::TRI && dividing_edge)
        {
            if (side(e) < 0.0) continue;
        }
        else
        {
            std::cout << kNotImplemented << std::endl;
            continue;
        }
        fem->LoadElementGeometry(e);
        fem->AddParabolicTermsToRHS();
    }
}

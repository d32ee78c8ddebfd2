#include "conditions/boundary_condition_group.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <utility>

#include "conditions/boundary_condition.h"
#include "conditions/condition_input.h"
#include "conditions/polyline_node_distances.h"
#include "control/messages.h"
#include "fem/shape_functions.h"
#include "geometry/geo_polyline.h"
#include "geometry/gli_store.h"
#include "geometry/linear_interpolation.h"
#include "geometry/point_distances.h"
#include "geometry/vector_arithmetic.h"
#include "mesh/mesh.h"
#include "processes/process.h"

std::vector<std::unique_ptr<CBoundaryConditionsGroup>> boundary_condition_groups;

namespace
{
// A supporting value smaller in magnitude than the machine epsilon is used
// as 1e-20, so that it still counts as given.
double SupportValue(double value)
{
    return std::fabs(value) < 2.220446049250313e-16 ? 1e-20 : value;
}

void Warn(const std::string& text)
{
    std::cout << "Warning in CBoundaryConditionsGroup::Set - " << text << std::endl;
}

// Making the records of one group in one process.
struct Placement
{
    CNQProcess& process;
    CFEMesh& mesh;
    const CBoundaryConditionsGroup& group;
    long shift;

    void Append(CBoundaryCondition& c, long node, long msh_node, double value) const
    {
        auto record = std::make_unique<CNodalBoundaryValue>();
        record->geo_node_number = node;
        record->msh_node_number = msh_node;
        record->substitute_node_number = group.substitute_node_number;
        record->node_value = value;
        record->CurveIndex = c.CurveIndex;
        record->pcs_pv_name = group.pcs_pv_name;
        process.bc_nodes.push_back(std::move(record));
        process.bc_node_conditions.push_back(&c);
    }

    // The polyline of the condition and its nodes in polyline order, found
    // with the polyline's own search tolerance; with distances, also their
    // running lengths. False, after a warning, when the geometry lacks the
    // polyline.
    const GEOLIB::Polyline* PolylineNodes(const CBoundaryCondition& c, std::vector<std::size_t>& ids,
                                          std::vector<double>* distances) const
    {
        const CGLPolyline* gli = GEOPolylineByName(c.geo_name);
        const auto* polyline = static_cast<const GEOLIB::Polyline*>(c.GetGeomObject());
        if (!gli || !polyline)
        {
            Warn("polyline \"" + c.geo_name + "\" is not in the geometry; the condition gets " +
                 "no nodes");
            return nullptr;
        }
        const double tolerance = mesh.geometric_tolerance;
        mesh.geometric_tolerance = gli->epsilon;
        mesh.NodeIdsOnPolyline(*polyline, ids);
        if (distances)
            NodeDistancesAlongPolyline(mesh, *polyline, ids, *distances);
        mesh.geometric_tolerance = tolerance;
        return polyline;
    }

    void PlacePoint(CBoundaryCondition& c) const
    {
        const auto* point = static_cast<const GEOLIB::Point*>(c.GetGeomObject());
        if (c.GetDisType() != CONSTANT)
        {
            Warn("point \"" + c.geo_name + "\": distribution " +
                 DistributionTypeName(c.GetDisType()) +
                 " gives no node on a point (only CONSTANT does); the condition is skipped");
            return;
        }
        const long node = point ? mesh.FindNearestNode(*point) : -1;
        if (node >= 0)
            Append(c, node, node + shift, c.geo_node_value);
    }

    void PlacePolyline(CBoundaryCondition& c) const
    {
        const DistributionTypeId type = c.GetDisType();
        if (type != CONSTANT && type != LINEAR)
        {
            Warn("polyline \"" + c.geo_name + "\": distribution " + DistributionTypeName(type) +
                 " gives no nodes on a polyline (CONSTANT and LINEAR do)");
            return;
        }
        std::vector<std::size_t> ids;
        std::vector<double> distances;
        const GEOLIB::Polyline* polyline =
            PolylineNodes(c, ids, type == LINEAR ? &distances : nullptr);
        if (!polyline)
            return;
        if (type == CONSTANT)
        {
            std::sort(ids.begin(), ids.end());
            for (std::size_t id : ids)
                Append(c, static_cast<long>(id), static_cast<long>(id) + shift, c.geo_node_value);
            return;
        }
        // The supporting points in the order of their running length on the
        // polyline, whatever order the point lines have.
        std::vector<std::pair<double, double>> supports;
        for (std::size_t j = 0; j < c.linear_point_ids.size(); ++j)
            for (std::size_t i = 0; i < polyline->pointCount(); ++i)
                if (static_cast<long>(polyline->pointIdAt(i)) == c.linear_point_ids[j])
                {
                    supports.emplace_back(polyline->lengthAt(i),
                                          SupportValue(c.linear_point_values[j]));
                    break;
                }
        if (supports.empty())
            Warn("polyline \"" + c.geo_name + "\": no point line of the LINEAR distribution " +
                 "names a point of the polyline; its nodes get 0");
        std::stable_sort(supports.begin(), supports.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<double> lengths;
        std::vector<double> values;
        for (const auto& [length, value] : supports)
        {
            lengths.push_back(length);
            values.push_back(value);
        }
        std::vector<double> node_values;
        MATHLIB::LinearInterpolation(lengths, values, distances, node_values);
        for (std::size_t k = 0; k < ids.size(); ++k)
            Append(c, static_cast<long>(ids[k]), static_cast<long>(ids[k]) + shift, node_values[k]);
    }

    void PlaceSurface(CBoundaryCondition& c) const
    {
        const Surface* surface = GEOSurfaceByName(c.geo_name);
        if (!surface)
        {
            Warn("surface \"" + c.geo_name + "\" is not in the geometry; the condition gets no " +
                 "nodes");
            return;
        }
        std::vector<long> nodes;
        mesh.CollectNodesOnSurface(*surface, nodes);
        std::vector<double> values;
        if (c.GetDisType() == LINEAR)
            InterpolateSurfaceNodeValues(c, process, nodes, values);
        else
            values.assign(nodes.size(), c.geo_node_value);
        c.surface_node_ids = nodes;
        for (std::size_t k = 0; k < nodes.size(); ++k)
            Append(c, nodes[k], nodes[k] + shift, values[k]);
    }

    // The record of "$MSH_TYPE NODE n", at node n without shift.
    void PlaceMeshNode(CBoundaryCondition& c) const
    {
        const long node = c.msh_node_number;
        if (node < 0 || node >= mesh.NodeCount(true))
            ExitWithError("Error in CBoundaryConditionsGroup::Set - the mesh node " +
                          std::to_string(node) + " of a $MSH_TYPE NODE condition of " +
                          group.pcs_type_name + " is not in the mesh (" +
                          std::to_string(mesh.NodeCount(true)) + " nodes)");
        Append(c, node, node, c.geo_node_value);
    }
};

// The mesh of a process is searched with its middle nodes for the
// displacements of deformation processes.
bool SearchesAllNodes(const CNQProcess& process, const std::string& pv_name)
{
    if (process.type_code == 41)
        return Holds(pv_name, "DISPLACEMENT") || Holds(pv_name, "VELOCITY_DM");
    return process.type_code == 4;
}
}  // namespace

void CBoundaryConditionsGroup::Set(CNQProcess* process, int shift, const std::string& pv_name)
{
    group_name = pcs_type_name;
    if (!pv_name.empty())
        pcs_pv_name = pv_name;
    if (!process->mesh)
    {
        std::cout << "Warning in CBoundaryConditionsGroup::Set - no MSH data" << std::endl;
        return;
    }
    process->mesh->quadratic_mode = SearchesAllNodes(*process, pcs_pv_name);
    const Placement place{*process, *process->mesh, *this, shift};

    // The variable is compared by name: the group's variable need not have a
    // number (TEMPERATURE2 of two continua has none).
    auto belongs = [&](const CBoundaryCondition& c)
    { return c.GetPcs() == process && PrimaryVariableName(c.GetPrimaryVar()) == pcs_pv_name; };

    for (const std::unique_ptr<CBoundaryCondition>& condition : boundary_conditions)
    {
        CBoundaryCondition& c = *condition;
        if (c.linear_points_have_functions || !belongs(c))
            continue;
        const std::size_t first = process->bc_nodes.size();
        switch (c.GetGeomType())
        {
            case GEO_POINT: place.PlacePoint(c); break;
            case GEO_POLYLINE: place.PlacePolyline(c); break;
            case GEO_SURFACE: place.PlaceSurface(c); break;
            default: break;  // volumes and the domain give no records
        }
        if (c.msh_type_name == "NODE")
            place.PlaceMeshNode(c);
        // The condition's function scales its own records.
        if (!c.fct_name.empty())
            for (std::size_t k = first; k < process->bc_nodes.size(); ++k)
            {
                process->bc_nodes[k]->fct_name = c.fct_name;
                process->bc_nodes[k]->substitute_node_number = substitute_node_number;
            }
    }

    // LINEAR polylines whose points name functions: records with value 0 in
    // polyline order, which the process fills from the scaled point values
    // at every step; each such group's first record position is noted.
    for (const std::unique_ptr<CBoundaryCondition>& condition : boundary_conditions)
    {
        CBoundaryCondition& c = *condition;
        if (!c.linear_points_have_functions || !belongs(c) || c.GetGeomType() != GEO_POLYLINE ||
            c.GetDisType() != LINEAR)
            continue;
        std::vector<std::size_t> ids;
        if (!place.PolylineNodes(c, ids, nullptr))
            continue;
        process->bc_linear_group_starts.push_back(static_cast<int>(process->bc_nodes.size()));
        for (std::size_t id : ids)
            place.Append(c, static_cast<long>(id), static_cast<long>(id) + shift, 0.0);
    }
}

void InterpolateSurfaceNodeValues(const CBoundaryCondition& condition, const CNQProcess& process,
                                  const std::vector<long>& nodes, std::vector<double>& values)
{
    values.assign(nodes.size(), 0.0);
    const Surface* surface = GEOSurfaceByName(condition.geo_name);
    if (!surface || !process.mesh)
        return;
    const CFEMesh& mesh = *process.mesh;
    const double e = condition.epsilon;

    // The values of the point lines at the surface polylines' points of
    // those numbers (the first such point of each polyline); other points
    // keep their own point value.
    std::map<const CGLVertex*, double> given;
    for (const CGLPolyline* polyline : surface->polylines)
        for (std::size_t j = 0; j < condition.linear_point_ids.size(); ++j)
            for (const CGLVertex* point : polyline->point_vector)
                if (point->id == condition.linear_point_ids[j])
                {
                    given[point] = SupportValue(condition.linear_point_values[j]);
                    break;
                }
    auto value_of = [&](const CGLVertex* point)
    {
        const auto it = given.find(point);
        return it != given.end() ? it->second : point->point_value;
    };

    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        const Mesh_Group::CNode& node = *mesh.node_list[static_cast<std::size_t>(nodes[i])];
        const double p[3] = {node.x, node.y, node.z};
        bool found = false;
        for (const CGLPolyline* polyline : surface->polylines)
        {
            const std::vector<CGLVertex*>& points = polyline->point_vector;
            const std::size_t n = points.size();
            if (n == 0)
                continue;
            // Centre of the fan: the mean of all points, a closing point
            // counted again.
            double m[3] = {0.0, 0.0, 0.0};
            double v_m = 0.0;
            for (const CGLVertex* point : points)
            {
                m[0] += point->x;
                m[1] += point->y;
                m[2] += point->z;
                v_m += value_of(point);
            }
            for (double& c : m)
                c /= static_cast<double>(n);
            v_m /= static_cast<double>(n);
            for (std::size_t j = 0; j < n && !found; ++j)
            {
                const CGLVertex& a = *points[j];
                const CGLVertex& b = *points[(j + 1) % n];
                const double pj[3] = {a.x, a.y, a.z};
                const double pk[3] = {b.x, b.y, b.z};
                const double area = MTriangleArea(pj, m, pk);
                // A triangle without area (a repeated point) holds no node.
                const double scale = squaredDistance(pj, m) + squaredDistance(pk, m);
                if (!(area > std::numeric_limits<double>::epsilon() * scale))
                    continue;
                const double a2 = MTriangleArea(pk, m, p);
                const double a3 = MTriangleArea(m, pj, p);
                const double a4 = MTriangleArea(pj, pk, p);
                if (std::fabs(area - (a2 + a3 + a4)) >= e)
                    continue;
                const double u[2] = {a3 / area, a4 / area};
                double shape[3];
                TriShapeLinear(shape, u);
                values[i] = shape[0] * value_of(&a) + shape[1] * value_of(&b) + shape[2] * v_m;
                found = true;
            }
            if (found)
                break;
        }
    }
}

CBoundaryConditionsGroup* FindBoundaryConditionsGroup(const std::string& pcs_type_name,
                                                      const std::string& pcs_pv_name)
{
    for (const std::unique_ptr<CBoundaryConditionsGroup>& group : boundary_condition_groups)
        if (group->pcs_type_name == pcs_type_name && group->pcs_pv_name == pcs_pv_name)
            return group.get();
    return nullptr;
}

void DeleteBoundaryConditionsGroup(const std::string& pcs_type_name,
                                   const std::string& pcs_pv_name)
{
    for (auto it = boundary_condition_groups.begin(); it != boundary_condition_groups.end(); ++it)
        if ((*it)->pcs_type_name == pcs_type_name && (*it)->pcs_pv_name == pcs_pv_name)
        {
            boundary_condition_groups.erase(it);
            return;
        }
}

void DeleteBoundaryConditionsGroups()
{
    boundary_condition_groups.clear();
}

/*
 * Turns the boundary conditions of one process and one primary variable into node records appended
 * to that process. Set selects the conditions by their bound process and variable name, so binding
 * has to come first. A Placement then finds the mesh nodes according to the geometry type, and all
 * its paths end in Append. A second pass adds zero-valued records for LINEAR polylines whose
 * points name functions. The free functions at the end interpolate surface values and search or
 * shrink the global group list.
 */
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
#include "conditions/surface_point_values.h"
#include "control/base/messages.h"
#include "geometry/geo_polyline.h"
#include "geometry/gli_store.h"
#include "mesh/mesh.h"
#include "processes/process.h"

std::vector<std::unique_ptr<CBoundaryConditionsGroup>> boundary_condition_groups;

namespace
{
void Warn(const std::string& text)
{
    std::cout << "Warning in CBoundaryConditionsGroup::Set - " << text << std::endl;
}

// Making the records of one group in one process.
struct Placement
{
    // References only, so a Placement must not outlive the Set call that builds it. Its const
    // methods still change the process, because constness does not reach through a reference
    // member.
    CNQProcess& process;
    CFEMesh& mesh;
    const CBoundaryConditionsGroup& group;
    // Turns a mesh node into its equation row: with shift 1000, node 7 is recorded as
    // geo_node_number 7 and msh_node_number 1007.
    long shift;

    // Both vectors grow in the same call, so entry k of bc_node_conditions is the condition that
    // produced bc_nodes[k]; adding to one alone would break that pairing. The condition is kept by
    // address and must stay alive as long as the entry is used, whereas the group's strings are
    // copied.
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
        // Two lookups of the same polyline: the store entry is needed for its epsilon, the
        // condition's own object for its shape. The cast is unchecked, so callers must first make
        // sure that the condition stands on a polyline.
        const CGLPolyline* gli = GEOPolylineByName(c.geo_name);
        const auto* polyline = static_cast<const GEOLIB::Polyline*>(c.GetGeomObject());
        if (!gli || !polyline)
        {
            Warn("polyline \"" + c.geo_name + "\" is not in the geometry; the condition gets " +
                 "no nodes");
            return nullptr;
        }
        NodesOnPolylineWithin(mesh, *polyline, gli->epsilon, ids, distances);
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
        // A condition without a point object gets -1, so the one test below drops it together with
        // a search that gives a negative node.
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
        // Running lengths are requested for LINEAR only; the constant value does not depend on the
        // position along the polyline.
        const GEOLIB::Polyline* polyline =
            PolylineNodes(c, ids, type == LINEAR ? &distances : nullptr);
        if (!polyline)
            return;
        if (type == CONSTANT)
        {
            // Records of a constant condition go in ascending node number, so nodes found as 8, 3,
            // 5 are appended as 3, 5, 8. Sorting is possible here because nothing runs parallel to
            // ids; in the LINEAR branch it would separate the nodes from their distances and
            // values.
            std::sort(ids.begin(), ids.end());
            for (std::size_t id : ids)
                Append(c, static_cast<long>(id), static_cast<long>(id) + shift, c.geo_node_value);
            return;
        }
        // The supporting points in the order of their running length on the
        // polyline, whatever order the point lines have.
        std::vector<double> node_values;
        // distances and node_values are parallel to ids. A result of 0 only causes the warning:
        // the records are still appended, so the nodes are held at 0 rather than left free.
        if (InterpolateAlongPolylinePoints(*polyline, c.linear_point_ids, c.linear_point_values,
                                           distances, node_values) == 0)
            Warn("polyline \"" + c.geo_name + "\": no point line of the LINEAR distribution " +
                 "names a point of the polyline; its nodes get 0");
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
        // Points and polylines refuse some distributions, but a surface takes geo_node_value at
        // all its nodes for every type other than LINEAR.
        if (c.GetDisType() == LINEAR)
            InterpolateSurfaceNodeValues(c, process, nodes, values);
        else
            values.assign(nodes.size(), c.geo_node_value);
        // The condition keeps the node numbers without shift, replacing the list of an earlier
        // placement.
        c.surface_node_ids = nodes;
        for (std::size_t k = 0; k < nodes.size(); ++k)
            Append(c, nodes[k], nodes[k] + shift, values[k]);
    }

    // The record of "$MSH_TYPE NODE n", at node n without shift.
    void PlaceMeshNode(CBoundaryCondition& c) const
    {
        const long node = c.msh_node_number;
        // The limit is NodeCount(true) whatever node mode Set has chosen. With a count of 100,
        // node 99 is accepted and node 100 ends in the error.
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
    // A deformation flow process has other variables beside the displacements, so the name decides
    // there; in a pure deformation process the name is not looked at.
    if (process.type_code == TYPE_CODE_DEFORMATION_FLOW)
        return Holds(pv_name, "DISPLACEMENT") || Holds(pv_name, "VELOCITY_DM");
    return process.type_code == TYPE_CODE_DEFORMATION;
}
}  // namespace

// Records are appended and old ones are not cleared, so a second call for the same process and
// variable adds them again. Ordinary conditions are placed in the first loop and function-driven
// polylines in the second, which puts the latter behind all ordinary records of this call.
void CBoundaryConditionsGroup::Set(CNQProcess* process, int shift, const std::string& pv_name)
{
    group_name = pcs_type_name;
    // Has to happen before the node mode and the selection below, since both read pcs_pv_name.
    if (!pv_name.empty())
        pcs_pv_name = pv_name;
    if (!process->mesh)
    {
        std::cout << "Warning in CBoundaryConditionsGroup::Set - no MSH data" << std::endl;
        return;
    }
    // The mode belongs to the mesh, not to this call, so it must be set before the first node
    // search and is set anew for each group.
    process->mesh->quadratic_mode = SearchesAllNodes(*process, pcs_pv_name);
    const Placement place{*process, *process->mesh, *this, shift};

    // The variable is compared by name: the group's variable need not have a
    // number (TEMPERATURE2 of two continua has none). Which process of its
    // type a condition is for was decided when it was bound (see
    // condition_binding.h).
    auto belongs = [&](const CBoundaryCondition& c)
    { return c.GetPcs() == process && PrimaryVariableName(c.GetPrimaryVar()) == pcs_pv_name; };

    for (const std::unique_ptr<CBoundaryCondition>& condition : boundary_conditions)
    {
        CBoundaryCondition& c = *condition;
        // The second loop tests the same flag the other way round, so no condition gets records
        // from both loops.
        if (c.linear_points_have_functions || !belongs(c))
            continue;
        // Placement only appends, so this condition's records are those from first to the end.
        // With 12 records before and 5 nodes placed, the function loop below covers positions 12
        // to 16.
        const std::size_t first = process->bc_nodes.size();
        switch (c.GetGeomType())
        {
            case GEO_POINT: place.PlacePoint(c); break;
            case GEO_POLYLINE: place.PlacePolyline(c); break;
            case GEO_SURFACE: place.PlaceSurface(c); break;
            default: break;  // volumes and the domain give no records
        }
        // Stands outside the switch because it does not depend on the geometry type: a condition
        // with both a geometry and a mesh node gets the records of both.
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
        // Leaving before the start is noted keeps bc_linear_group_starts free of entries for
        // polylines that were not found.
        if (!place.PolylineNodes(c, ids, nullptr))
            continue;
        // Must be taken before the records are appended: with 40 records present and 6 nodes
        // found, the start is 40 and the group fills 40 to 45. The nodes stay unsorted, because
        // the renewal matches the records with the polyline's nodes.
        process->bc_linear_group_starts.push_back(static_cast<int>(process->bc_nodes.size()));
        for (std::size_t id : ids)
            place.Append(c, static_cast<long>(id), static_cast<long>(id) + shift, 0.0);
    }
}

void InterpolateSurfaceNodeValues(const CBoundaryCondition& condition, const CNQProcess& process,
                                  const std::vector<long>& nodes, std::vector<double>& values)
{
    // Sized before the early return, so the caller can read one value per node even when the
    // surface or mesh is absent; those values are 0.
    values.assign(nodes.size(), 0.0);
    const Surface* surface = GEOSurfaceByName(condition.geo_name);
    if (!surface || !process.mesh)
        return;
    InterpolateSurfacePointValues(*surface, condition.linear_point_ids,
                                  condition.linear_point_values, condition.epsilon, *process.mesh,
                                  nodes, values);
}

// The pointer is borrowed from the list. It survives growth of the list, since the groups sit on
// the heap, but not the removal of its group.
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
            // Erasing invalidates the iterator, so the function has to return here instead of
            // continuing the loop.
            boundary_condition_groups.erase(it);
            return;
        }
}

void DeleteBoundaryConditionsGroups()
{
    // Destroys the groups, so pointers obtained from FindBoundaryConditionsGroup must not be used
    // afterwards.
    boundary_condition_groups.clear();
}

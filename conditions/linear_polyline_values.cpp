// The node values of the LINEAR polyline boundary conditions whose point
// lines name functions, renewed at the start of every step: each
// supporting value times its function at the current time, interpolated
// linearly by running length along the polyline.
#include <iostream>
#include <string>
#include <vector>

#include "conditions/boundary_condition.h"
#include "conditions/boundary_condition_group.h"
#include "conditions/polyline_node_distances.h"
#include "conditions/surface_point_values.h"
#include "control/base/functions.h"
#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "geometry/geo_polyline.h"
#include "geometry/gli_store.h"
#include "mesh/mesh.h"
#include "processes/process.h"

namespace
{
[[noreturn]] void GroupError(const CNQProcess& process, const CBoundaryCondition* c,
                             const std::string& text)
{
    ExitWithError("Error in CBoundaryConditionsGroup: the LINEAR boundary condition " +
                  (c ? "on polyline \"" + c->geo_name + "\" " : std::string()) + "of " +
                  process.TypeName() + " " + text);
}

// The factor of a supporting value: its function at the time when the
// function is found and valid there, else 1. Each point starts anew, so a
// point without a function never takes an earlier point's factor.
double FunctionFactor(const std::string& name, double time)
{
    bool valid = false;
    double value = 0.0;
    if (const CFCTFunction* function = FCTFindByName(name))
        value = function->Value(time, valid, 0);
    else
        std::cout << "Warning in CBoundaryConditionsGroup - no FCT data" << std::endl;
    return valid ? value : 1.0;
}
}  // namespace

void RenewLinearPolylineBoundaryValues(CNQProcess& process)
{
    const std::vector<int>& starts = process.bc_linear_group_starts;
    if (starts.empty()) return;
    if (!process.mesh) GroupError(process, nullptr, "has no mesh");
    const std::size_t records = process.bc_nodes.size();
    for (std::size_t g = 0; g < starts.size(); ++g)
    {
        const long start = starts[g];
        const long next = g + 1 < starts.size() ? starts[g + 1] : static_cast<long>(records);
        if (start < 0 || next < start || static_cast<std::size_t>(next) > records ||
            process.bc_node_conditions.size() != records)
            GroupError(process, nullptr,
                       "group " + std::to_string(g) + " starts at record " + std::to_string(start) +
                           " of " + std::to_string(records));
        if (start == next) continue;  // the polyline holds no node
        CBoundaryCondition* c = process.bc_node_conditions[static_cast<std::size_t>(start)];
        if (!c)
            GroupError(process, nullptr,
                       "group " + std::to_string(g) + " has no condition at its first record");
        // The group: the records of the condition from its start on.
        std::size_t end = static_cast<std::size_t>(start);
        std::vector<std::size_t> nodes;
        while (end < static_cast<std::size_t>(next) && process.bc_node_conditions[end] == c)
        {
            const long node = process.bc_nodes[end]->geo_node_number;
            nodes.push_back(node < 0 ? process.mesh->node_list.size()
                                     : static_cast<std::size_t>(node));
            ++end;
        }
        const auto* polyline = static_cast<const GEOLIB::Polyline*>(c->GetGeomObject());
        const CGLPolyline* gli = GEOPolylineByName(c->geo_name);
        if (!polyline || !gli) GroupError(process, c, "has no polyline in the geometry");
        std::vector<double> distances;
        if (!FoundNodeDistancesAlongPolyline(*process.mesh, *polyline, gli->epsilon, nodes,
                                             distances))
            GroupError(process, c,
                       "has " + std::to_string(nodes.size()) +
                           " node records; they do not match the nodes found on its polyline");

        // The supporting values (below the machine epsilon: 1e-20, kept in
        // the condition) times their functions.
        auto scale = [&](std::size_t j)
        {
            c->linear_point_values[j] = SupportValue(c->linear_point_values[j]);
            const std::string name =
                j < c->linear_point_functions.size() ? c->linear_point_functions[j] : std::string();
            return FunctionFactor(name, current_time);
        };
        std::vector<double> values;
        InterpolateAlongPolylinePoints(*polyline, c->linear_point_ids, c->linear_point_values,
                                       distances, values, scale);
        for (std::size_t k = 0; k < nodes.size(); ++k)
            process.bc_nodes[static_cast<std::size_t>(start) + k]->node_value = values[k];
    }
}

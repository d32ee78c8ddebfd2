// The conditions and the Newmark updates of a dynamic deformation process.
//
// Its unknowns are the acceleration and pressure-rate increments of the
// step (old-level columns during the step), with the values at the start of
// the step in stored_solution. With b = 2 beta and gamma the Newmark
// parameters, dt the step, a the increment and s the start value:
//   u := u + dt v + dt^2 / 2 (b a + s)
//   v := v + dt (gamma a + s)
//   p := p + dt (gamma q + s_p)   (q the pressure-rate increment)
// Prescribed displacements fix u (and zero v and the new acceleration),
// prescribed velocities fix v and move u by dt v plus the acceleration
// term (once: the free update then passes the node over), a prescribed
// pressure fixes p.
#include <iostream>

#include "conditions/boundary_condition.h"
#include "conditions/boundary_condition_group.h"
#include "control/base/curves.h"
#include "control/base/messages.h"
#include "control/base/step_state.h"
#include "fem/deformation_element.h"
#include "mesh/mesh.h"
#include "mesh/node.h"
#include "processes/deformation_process.h"
#include "solvers/linear_solver_record.h"
#include "solvers/storage_models.h"

namespace process
{
void CNQProcessDeformation::CalcBC_or_SecondaryVariable_Dynamics(bool boundary_mode)
{
    const char* who = "CalcBC_or_SecondaryVariable_Dynamics";
    const int D = mesh->coordinate_code / 10;
    static const char* const kDisplacements[3] = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1",
                                                  "DISPLACEMENT_Z1"};
    static const char* const kVelocities[3] = {"VELOCITY_DM_X", "VELOCITY_DM_Y", "VELOCITY_DM_Z"};
    static const char* const kAccelerations[3] = {"ACCELERATION_X1", "ACCELERATION_Y1",
                                                  "ACCELERATION_Z1"};
    // The names the conditions may carry: displacements, velocities, the
    // pressure.
    std::vector<std::string> names;
    for (int c = 0; c < D; ++c) names.push_back(kDisplacements[c]);
    for (int c = 0; c < D; ++c) names.push_back(kVelocities[c]);
    names.push_back("PRESSURE1");
    int u[3], v[3], a[3];
    for (int c = 0; c < D; ++c)
    {
        u[c] = NodeValueColumn(kDisplacements[c], who);
        v[c] = NodeValueColumn(kVelocities[c], who);
        a[c] = NodeValueColumn(kAccelerations[c], who);
    }
    const int p = NodeValueColumn("PRESSURE1", who);
    const int q = NodeValueColumn("PRESSURE_RATE1", who);
    const double dt = time_step_size;
    const double b = fem_vec->newmark_beta;
    const double gamma = fem_vec->newmark_gamma;
    const std::size_t slots = names.size();
    std::vector<char> fixed;
    if (!boundary_mode) fixed.assign(mesh->node_list.size() * slots, 0);
    if (boundary_mode) ActivateLinearSolverRecord(equation_system);
    // The start-of-step acceleration (or pressure rate) of block k at node n.
    auto start = [&](int k, long n)
    { return stored_solution[static_cast<std::size_t>(equation_offsets[k] + n)]; };

    for (std::size_t r = 0; r < bc_nodes.size(); ++r)
    {
        const CNodalBoundaryValue& record = *bc_nodes[r];
        const CBoundaryCondition* condition =
            r < bc_node_conditions.size() ? bc_node_conditions[r] : nullptr;
        const std::string name =
            condition ? PrimaryVariableName(condition->GetPrimaryVar()) : record.pcs_pv_name;
        std::size_t i = 0;
        while (i < slots && names[i] != name) ++i;
        if (i == slots)
            ExitWithError(
                "No such primary variable found in CalcBC_or_SecondaryVariable_Dynamics.");
        const long n = record.geo_node_number;
        if (n < 0 || n >= static_cast<long>(mesh->node_list.size()) || !mesh->node_list[n]->mark)
            continue;
        double value = record.node_value;
        if (record.CurveIndex >= 1)
        {
            int valid = 1;
            const double f = CurveValue(record.CurveIndex, 0, current_time, valid);
            if (valid == 0) continue;
            value *= f;
        }
        const int k = static_cast<int>(i);
        if (boundary_mode)
        {
            // Zero increments of the accelerations of a prescribed
            // displacement and of the pressure rate of a prescribed pressure.
            if (k < D)
                MXRandbed(equation_offsets[k] + n, 0.0, equation_system->b.data());
            else if (k == 2 * D)
                MXRandbed(equation_offsets[D] + n, 0.0, equation_system->b.data());
            continue;
        }
        fixed[static_cast<std::size_t>(n) * slots + i] = 1;
        if (k < D)
        {
            StoreNodeValue(n, u[k], value);
            StoreNodeValue(n, v[k], 0.0);
            StoreNodeValue(n, a[k] + 1, 0.0);
        }
        else if (k < 2 * D)
        {
            // The node moves here, once: the Newmark update passes it over.
            const int c = k - D;
            fixed[static_cast<std::size_t>(n) * slots + c] = 1;
            const double increment = FetchNodeValue(n, a[c]);
            StoreNodeValue(n, u[c],
                           FetchNodeValue(n, u[c]) + dt * value +
                               0.5 * dt * dt * (b * increment + start(c, n)));
            StoreNodeValue(n, v[c], value);
        }
        else
        {
            StoreNodeValue(n, p, value);
            StoreNodeValue(n, q + 1, 0.0);
        }
    }
    if (boundary_mode) return;

    // The Newmark updates of every free value.
    for (long n = 0; n < static_cast<long>(mesh->node_list.size()); ++n)
        for (int c = 0; c < D; ++c)
        {
            const double increment = FetchNodeValue(n, a[c]);
            const double s = start(c, n);
            const std::size_t flags = static_cast<std::size_t>(n) * slots;
            if (!fixed[flags + c])
                StoreNodeValue(n, u[c],
                               FetchNodeValue(n, u[c]) + 0.5 * dt * dt * (b * increment + s) +
                                   dt * FetchNodeValue(n, v[c]));
            if (!fixed[flags + D + c])
                StoreNodeValue(n, v[c], FetchNodeValue(n, v[c]) + dt * (gamma * increment + s));
        }
    for (long n = 0; n < mesh->corner_node_count; ++n)
        if (!fixed[static_cast<std::size_t>(n) * slots + 2 * D])
            StoreNodeValue(
                n, p, FetchNodeValue(n, p) + dt * (gamma * FetchNodeValue(n, q) + start(D, n)));
}
}  // namespace process

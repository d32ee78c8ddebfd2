// One time step of a scalar process: the nonlinear loop and its iterations,
// and the operations on the two time levels of the primary variables.
//
// Equation layout: with P primary variables and n corner nodes, variable j
// at equation position i is entry j n + i of the solution and right-hand
// side; the mesh's node_numbers gives the node of each position.
#include <cmath>
#include <iostream>
#include <limits>

#include "control/base/messages.h"
#include "control/simulation_driver.h"
#include "control/base/step_state.h"
#include "control/time_control.h"
#include "mesh/mesh.h"
#include "processes/moving_mesh.h"
#include "processes/process.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"

namespace
{
constexpr double kSmallestNormal = std::numeric_limits<double>::min();

// The node of equation position i.
long PositionNode(const CFEMesh& mesh, long i)
{
    return mesh.node_numbers[static_cast<std::size_t>(i)];
}
}  // namespace

std::array<int, CNQProcess::kMaxPrimaryVariables> CNQProcess::PrimaryNewColumns(
    const char* caller) const
{
    std::array<int, kMaxPrimaryVariables> columns{};
    for (std::size_t j = 0; j < primary_names.size() && j < columns.size(); ++j)
        columns[j] = NodeValueColumn(primary_names[j], caller) + 1;
    return columns;
}

double CNQProcess::RunNonlinearLoop()
{
    CTimeDiscretization* control = time_control;
    const bool adaptive = control && control->adaptive_kind >= 1;
    if (adaptive)
    {
        if (!driver)
            ExitWithError("Error in CNQProcess::RunNonlinearLoop: the PI step-size control of " +
                          TypeName() + " needs the simulation driver");
        SaveSolutionForTimeControl(driver->adaptive_buffer);
    }
    if (DeactivatedSubdomainsPresent())
        ApplyDeactivatedSubdomains();

    nonlinear_iteration = 0;
    double result = 0.0;
    while (nonlinear_iteration < max_nonlinear_iterations)
    {
        std::cout << "    PCS non-linear iteration: " << nonlinear_iteration << "/"
                  << max_nonlinear_iterations << std::endl;
        linear_solver_broke_down = false;
        result = SolveIteration();
        // A NaN error never exceeds a running maximum, so it would pass
        // the tolerance: the solution itself is tested.
        if (!std::isfinite(result) || !NewLevelIsFinite())
        {
            RejectNonFiniteStep();
            return result;
        }
        if (linear_solver_broke_down)
        {
            RejectFailedStep("breakdown of the linear solver");
            return result;
        }
        // The PS_GLOBAL saturations and pressures follow every iteration.
        if (GetPcsType() == PS_GLOBAL)
            UpdatePSGlobalSecondaryVariables();
        if (moving_nodes == 1)
        {
            if (type_code == TYPE_CODE_FLOW)
                MSHMoveFreeSurfaceNodes(this);
            else
            {
                MsgLine("PCSMoveNOD: no valid process");
                ExitFatal();
            }
        }
        if (control)
        {
            if (result < nonlinear_tolerance)
            {
                control->repeat_step = false;
                control->last_nonlinear_error = result;
                break;
            }
            control->repeat_step = true;
        }
        ++nonlinear_iteration;
    }
    if (adaptive)
        EstimateTimeStepError(driver->adaptive_buffer);
    if (step_accepted)
        UpdateSecondaryVariables(0);
    return result;
}

bool CNQProcess::NewLevelIsFinite() const
{
    const std::array<int, kMaxPrimaryVariables> columns =
        PrimaryNewColumns("CNQProcess::RunNonlinearLoop");
    const long n = mesh->corner_node_count;
    for (std::size_t j = 0; j < primary_names.size(); ++j)
        for (long i = 0; i < n; ++i)
            if (!std::isfinite(FetchNodeValue(PositionNode(*mesh, i), columns[j])))
                return false;
    return true;
}

double CNQProcess::SolveIteration()
{
    std::cout << "    ->Process " << process_number << ": " << TypeName() << std::endl;
    if (GetPcsType() == MASS_TRANSPORT && !primary_names.empty())
        std::cout << "      for " << primary_names.front() << " pcs_component_number "
                  << component_index << std::endl;
    if (!equation_system || !numerics || !mesh)
        ExitWithError("Error in CNQProcess::SolveIteration: " + TypeName() +
                      " has no equation system, numerics or mesh");
    LinearSolverRecord& eqs = *equation_system;
    SetLinearSolverType(&eqs, numerics);
    ZeroLinearSolver(&eqs);

    // Relaxation: new = (1 - w) solution + w previous, w = 1 - r for a
    // factor r > 0; 0 (the default), 1 and negative factors relax nothing.
    const double r = numerics->nonlinear_relaxation;
    const double w = r >= kSmallestNormal ? 1.0 - r : 0.0;

    if (DeactivatedSubdomainsPresent())
        ApplyDeactivatedSubdomains();
    mesh->quadratic_mode = false;
    const long n = mesh->corner_node_count;
    const std::size_t P = primary_names.size();
    if (eqs.x.size() < P * static_cast<std::size_t>(n))
        ExitWithError("Error in CNQProcess::SolveIteration: the equation system of " + TypeName() +
                      " is smaller than its " + std::to_string(P) + " variables on " +
                      std::to_string(n) + " nodes");
    const std::array<int, kMaxPrimaryVariables> columns =
        PrimaryNewColumns("CNQProcess::SolveIteration");
    // The current iterate (the new level) is the start vector, and the
    // new columns go back into the system for the second pass.
    const auto new_level_into_solution = [&]()
    {
        for (std::size_t j = 0; j < P; ++j)
            for (long i = 0; i < n; ++i)
                eqs.x[j * n + i] = FetchNodeValue(PositionNode(*mesh, i), columns[j]);
    };
    new_level_into_solution();

    if (time_step_number == 1 || tim_type_name == "TRANSIENT")
        std::cout << "      Calculate element matrices" << std::endl;
    std::cout << "      Assemble equation system" << std::endl;
    GlobalAssembly();
    linear_iterations = ExecuteLinearSolver();

    // Flux-corrected transport: the low-order result is the start of a
    // second assembly, in which the flux correction runs.
    if (numerics->fct_method > 0)
    {
        std::cout << "      PCS error: " << IterationError(1) << std::endl;
        std::cout << "      Start FCT calculation" << std::endl;
        for (std::size_t j = 0; j < P; ++j)
            for (long i = 0; i < n; ++i)
                StoreNodeValue(PositionNode(*mesh, i), columns[j], eqs.x[j * n + i]);
        ZeroLinearSolver(&eqs);
        new_level_into_solution();
        fct_pass = true;
        GlobalAssembly();
        fct_pass = false;
        ExecuteLinearSolver();
    }

    double error = 0.0;
    if (numerics->nonlinear_method != static_cast<int>(NonLinearMethod::PICARD))
    {
        // Newton and JFNK: the solution is the increment of HEAD at every
        // node.
        const int h = NodeValueColumn("HEAD", "CNQProcess::SolveIteration") + 1;
        const long nodes =
            std::min(static_cast<long>(mesh->node_list.size()), static_cast<long>(eqs.x.size()));
        for (long k = 0; k < nodes; ++k)
        {
            const double old_value = FetchNodeValue(k, h);
            const double v = eqs.x[static_cast<std::size_t>(k)] + old_value;
            if (std::abs(v - old_value) > error)
                error = std::abs(v - old_value);
            StoreNodeValue(k, h, v);
        }
        std::cout << "      PCS error: " << error << std::endl;
    }
    else
    {
        // Picard: the error against the previous iterate, then the relaxed
        // update; the solution vector keeps the previous iterate, which the
        // step-error estimate reads.
        error = IterationError(1);
        std::cout << "      PCS error: " << error << std::endl;
        for (std::size_t j = 0; j < P; ++j)
            for (long i = 0; i < n; ++i)
            {
                const long k = PositionNode(*mesh, i);
                const double p = FetchNodeValue(k, columns[j]);
                double& x = eqs.x[j * n + i];
                StoreNodeValue(k, columns[j], (1.0 - w) * x + w * p);
                x = p;
            }
    }
    return error;
}

void CNQProcess::CopyTimeLevels(bool forward)
{
    if (!mesh)
        return;
    const long corners = mesh->corner_node_count;
    const long N = type_code == TYPE_CODE_DEFORMATION || type_code == TYPE_CODE_DEFORMATION_FLOW
                       ? mesh->total_node_count
                       : corners;
    const auto copy = [&](int old_column, long rows)
    {
        const int from = forward ? old_column + 1 : old_column;
        const int to = forward ? old_column : old_column + 1;
        CopyNodeValueColumn(from, to, rows);
    };
    const bool richards = GetPcsType() == RICHARDS_FLOW;
    for (std::size_t j = 0; j < primary_names.size(); ++j)
    {
        copy(NodeValueColumn(primary_names[j], "CNQProcess::CopyTimeLevels"), N);
        if (j == 0 && (richards || type_code == TYPE_CODE_MULTI_PHASE_FLOW))
            copy(NodeValueColumn("SATURATION1", "CNQProcess::CopyTimeLevels"), corners);
        if (j == 1 && richards)
            copy(NodeValueColumn("SATURATION2", "CNQProcess::CopyTimeLevels"), corners);
    }
}

void CNQProcess::SaveCouplingIterationValues()
{
    if (!mesh || !numerics)
        return;
    const auto keep = [&](const std::string& name)
    {
        const int c = NodeValueColumn(name, "CNQProcess::SaveCouplingIterationValues");
        for (long k = 0; k < mesh->corner_node_count; ++k)
            StoreNodeValue(k, c, FetchNodeValue(k, c + 1));
    };
    keep(numerics->coupling_variable);
    if (GetPcsType() == RICHARDS_FLOW)
        keep("SATURATION1");
}

// The linear solve of a process's equation system and the iteration error
// of its nonlinear loop.
#include <cmath>
#include <iostream>
#include <limits>

#include "control/base/messages.h"
#include "control/base/run_phases.h"
#include "mesh/mesh.h"
#include "processes/process.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"
#include "solvers/solver_settings.h"

int CNQProcess::ExecuteLinearSolver()
{
    if (!equation_system)
        ExitWithError("Error in CNQProcess::ExecuteLinearSolver: " + TypeName() +
                      " has no equation system");
    return ExecuteLinearSolver(*equation_system);
}

int CNQProcess::ExecuteLinearSolver(LinearSolverRecord& record)
{
    RunPhaseScope phase(RunPhase::Solve);
    if (!numerics)
        ExitWithError("Error in CNQProcess::ExecuteLinearSolver: " + TypeName() +
                      " has no numerics");
    if (!record.solver)
        ExitWithError(
            "Error in CNQProcess::ExecuteLinearSolver: no linear solver is bound to the "
            "equation system of " +
            TypeName());
    ActivateLinearSolverRecord(&record);
    // The solver settings are globals: every solve writes those of its own
    // process.
    solver_max_iterations = numerics->linear_max_iterations;
    solver_tolerance = numerics->linear_tolerance;
    solver_precond_code = numerics->linear_precond_code;
    solver_stop_criterion = numerics->linear_stop_criterion;
    const int count = record.solver(record.b.data(), record.x.data(), record.dimension);
    record.iterations = count;
    // A breakdown leaves the start vector, which is no solution of the step.
    if (count < 0) linear_solver_broke_down = true;
    if (count >= numerics->linear_max_iterations)
    {
        std::cout
            << "Warning in CNQProcess::ExecuteLinearSolver() - Maximum iteration number reached"
            << std::endl;
        return -1;
    }
    return count;
}

double CNQProcess::IterationError(int type) const
{
    if (type < 1 || type > 6 || !mesh || !equation_system)
        return 0.0;
    constexpr double eps = std::numeric_limits<double>::epsilon();
    const long n = mesh->corner_node_count;
    const std::size_t P = primary_names.size();
    if (n <= 0 || P == 0)
        return 0.0;
    const std::vector<double>& x_all = equation_system->x;
    if (x_all.size() < P * static_cast<std::size_t>(n))
        ExitWithError("Error in CNQProcess::IterationError: the equation system of " + TypeName() +
                      " is smaller than its " + std::to_string(P) + " variables on " +
                      std::to_string(n) + " nodes");
    const std::array<int, kMaxPrimaryVariables> columns =
        PrimaryNewColumns("CNQProcess::IterationError");

    // A running maximum takes a value only when it is greater, so a NaN
    // never enters (the nonlinear loop tests the solution itself).
    double max_value = 0.0;  // of the per-entry error, or of |x - v|
    double max_abs = 0.0;    // type 3: of |x| and |v|; type 6: of |x - u|
    double x_max = 0.0;      // type 4
    double x_min = 1e99;
    for (std::size_t j = 0; j < P; ++j)
        for (long i = 0; i < n; ++i)
        {
            const long k = mesh->node_numbers[static_cast<std::size_t>(i)];
            const double x = x_all[j * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)];
            const double v = FetchNodeValue(k, columns[j]);
            const double d = std::abs(x - v);
            double value = d;
            switch (type)
            {
                case 2:
                    // |x - v| / (|v| + |x| + eps)
                    value = d / (std::abs(v) + std::abs(x) + eps);
                    break;
                case 3:
                    if (std::abs(x) > max_abs)
                        max_abs = std::abs(x);
                    if (std::abs(v) > max_abs)
                        max_abs = std::abs(v);
                    break;
                case 4:
                    if (std::abs(x) > x_max)
                        x_max = std::abs(x);
                    if (std::abs(x) < x_min)
                        x_min = std::abs(x);
                    break;
                case 5:
                {
                    // |x - v| / (|x - u| + eps), u the last accepted level
                    const double u = FetchNodeValue(k, columns[j] - 1);
                    value = d / (std::abs(x - u) + eps);
                    break;
                }
                case 6:
                {
                    const double u = FetchNodeValue(k, columns[j] - 1);
                    if (std::abs(x - u) > max_abs)
                        max_abs = std::abs(x - u);
                    break;
                }
                default:
                    break;
            }
            if (value > max_value)
                max_value = value;
        }
    switch (type)
    {
        case 3:
            // max |x - v| / (max(|x|, |v|) + eps)
            return max_value / (max_abs + eps);
        case 4:
            // max |x - v| / (max |x| - min |x| + eps)
            return max_value / (x_max - x_min + eps);
        case 6:
            // max |x - v| / (max |x - u| + eps)
            return max_value / (max_abs + eps);
        default:
            return max_value;
    }
}

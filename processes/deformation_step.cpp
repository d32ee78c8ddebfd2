// One step of the deformation process: its load step (always one), the
// single solve of a linear step or the damped Newton iteration with its
// convergence table, the stress update, and the measure that the coupling
// loop compares.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <iostream>

#include "control/base/messages.h"
#include "fem/deformation_element.h"
#include "materials/local_iteration.h"
#include "materials/solid_properties.h"
#include "mesh/mesh.h"
#include "mesh/node.h"
#include "processes/deformation_process.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"

namespace process
{
namespace
{
// a / b, 0 for a reference b of 0.
double Quotient(double a, double b)
{
    return b == 0.0 ? 0.0 : a / b;
}
}  // namespace

double CNQProcessDeformation::RunLoadSteps(int coupling_iteration)
{
    MsgText("\n    ->Process: ");
    MsgLong(process_number);
    MsgText(", ");
    std::cout << TypeName() << std::endl;
    const std::clock_t start = std::clock();
    mesh->quadratic_mode = true;
    if (DeactivatedSubdomainsPresent() || deactivated_subdomain_count > 0 ||
        num_type_name.rfind("EXCAVATION", 0) == 0)
        ApplyDeactivatedSubdomains();
    ++step_count;
    load_factor = 1.0;
    // A linear step solves once and measures nothing.
    const bool dynamic = fem_vec->dynamic;
    const bool linear = deformation_coupling_mode <= 100 && !dynamic;
    const int step_limit = linear ? 1 : numerics->nonlinear_max_iterations;
    ZeroLinearSolver(equation_system);
    if (coupling_iteration == 0 && type_code != TYPE_CODE_DEFORMATION_H2) StoreSolution();
    if (flow_or_transport_present && type_code == TYPE_CODE_DEFORMATION) ResetToStepStart();

    load_step_count = 1;
    for (int k = 1; k <= load_step_count; ++k)
    {
        ResetLocalIterationWarnings();
        if (deformation_coupling_mode % 11 == 0 && !dynamic) ZeroColumns(1);
        ZeroColumns(0);
        if (!linear)
        {
            newton_error = newton_increment_error = 1e8;
            std::cout << "\n=================================================== " << std::endl
                      << "*** Step " << k << " of the total loading steps " << load_step_count
                      << std::endl
                      << "    Load factor: " << load_factor << std::endl;
        }
        RunNewtonIteration(linear, step_limit, coupling_iteration);
        UpdateStresses();
        if (dynamic) CalcBC_or_SecondaryVariable_Dynamics(false);
        UpdateIterate(1.0, 1);
        if (!linear) std::cout << "Newton-Raphson (DM) terminated" << std::endl;
    }

    // The norm of the new displacements (accelerations when dynamic); 0 for
    // the monolithic kind.
    double result = 0.0;
    if (type_code == TYPE_CODE_DEFORMATION)
    {
        double sum = 0.0;
        for (long n = 0; n < mesh->total_node_count; ++n)
            for (int c = 0; c < deformation_dimension; ++c)
            {
                const double u = FetchNodeValue(n, fem_vec->displacement_index_new[c]);
                sum += u * u;
            }
        result = std::sqrt(sum);
    }
    if (strong_discontinuity) TrackLocalizationBands();
    std::cout << "CPU time elapsed in deformation process: "
              << static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC << "s" << std::endl
              << "=================================================== " << std::endl;
    ExchangeStoredSolution(0);
    // In a later coupling iteration the relative change against the norm
    // of the iteration before (a norm of 0 gives 0 for an unchanged 0, else
    // 1); the norm itself stays the base of the next comparison.
    const double norm = result;
    if (coupling_iteration > 0)
        result = previous_error == 0.0 ? (result == 0.0 ? 0.0 : 1.0)
                                       : std::fabs(result - previous_error) / previous_error;
    previous_error = norm;
    DeactivateExcavatedMaterials();
    return result;
}

void CNQProcessDeformation::RunNewtonIteration(bool linear, int step_limit, int coupling_iteration)
{
    newton_step = 0;
    while (newton_step < step_limit)
    {
        ++newton_step;
        ZeroLinearSolver(equation_system);
        GlobalAssembly();
        if (type_code != TYPE_CODE_DEFORMATION_FLOW) SetInitialGuess();
        // The residual is measured before the solver transforms the system.
        const double rhs_norm = linear ? 0.0 : LinearSolverRHSNorm(equation_system);
        std::cout << "Linear solver:" << std::endl;
        ExecuteLinearSolver();
        if (linear)
        {
            UpdateIterate(1.0, 0);
            return;
        }
        double damping = 1.0;
        if (NewtonStepConverged(rhs_norm, IncrementNorm(), coupling_iteration, damping)) return;
        UpdateIterate(damping, 0);
    }
}

bool CNQProcessDeformation::NewtonStepConverged(double nb, double nx, int coupling_iteration,
                                                double& damping)
{
    const double t = deformation_nonlinear_tolerance;
    const double previous = newton_error;
    const double previous_increment = newton_increment_error;
    // The reference norms: of the first Newton step of the first coupling
    // iteration, and the first increment of the first step.
    if (newton_step == 1 && coupling_iteration == 0)
    {
        initial_rhs_norm = nb;
        initial_increment_norm = nx;
        if (step_count == 1) first_step_increment_norm = nx;
    }
    double error = Quotient(nb, initial_rhs_norm);
    const double increment_error = Quotient(nx, initial_increment_norm);
    if (nb < t && nb < error) error = nb;
    if (first_step_increment_norm != 0.0 && nx / first_step_increment_norm <= t)
        error = nx / first_step_increment_norm;
    // Half the increment while the errors fall by less than a factor 10.
    damping = 1.0;
    if (Quotient(error, previous) > 0.1 || Quotient(increment_error, previous_increment) > 0.1)
        damping = 0.5;
    if (increment_error < error) error = increment_error;
    newton_error = error;
    newton_increment_error = increment_error;

    std::cout << "\n------------------------------------------------------------------ "
              << std::endl
              << "*** Newton-Raphson steps: " << newton_step << std::endl;
    std::cout << std::scientific << std::setprecision(3) << std::setw(10);
    std::cout << "\nError     "
              << " | "
              << "RHS Norm 0"
              << " | "
              << "RHS Norm  "
              << " | "
              << "Unknowns Norm"
              << " | "
              << "Damping" << std::endl;
    std::cout << error << " | " << initial_rhs_norm << " | " << nb << " | " << nx << "   "
              << " | " << damping << std::endl;
    std::cout << "------------------------------------------------------------------ " << std::endl;
    if (error > 100.0 && newton_step > 1)
    {
        std::cout << "\n  Attention: Newton-Raphson step has diverged. Programme halt!\n";
        ExitFatal();
    }
    return 10.0 * t > initial_rhs_norm || 0.001 * initial_rhs_norm > nb || error <= t;
}

void CNQProcessDeformation::DeactivateExcavatedMaterials()
{
    std::vector<int> groups;
    for (std::size_t s = 0; s < solid_properties.size(); ++s)
        if (solid_properties[s]->excavated) groups.push_back(static_cast<int>(s));
    if (groups.empty()) return;
    for (std::size_t e = 0; e < mesh->element_list.size(); ++e)
    {
        Mesh_Group::CElem& element = *mesh->element_list[e];
        ElementStressRecord& record = RecordOf(e);
        record.last_stress->Assign(*record.current_stress);
        const bool excavated =
            std::find(groups.begin(), groups.end(), element.material_group) != groups.end();
        element.MarkWithNodesAndEdges(!excavated);
    }
    mesh->LinkNodesToElements(mesh->quadratic_mode);
}
}  // namespace process

// The assembly of the deformation process: the displacement elements, the
// flow part of the monolithic kind, the conditions, and the two corrections
// of the assembled system (the pressure iterate of the monolithic kind, the
// rows of nodes without an active element).
#include <cfloat>
#include <cmath>

#include "control/base/messages.h"
#include "fem/deformation_element.h"
#include "fem/scalar_element.h"
#include "mesh/mesh.h"
#include "processes/deformation_process.h"
#include "solvers/linear_solver_record.h"
#include "solvers/storage_models.h"

namespace process
{
void CNQProcessDeformation::GlobalAssembly()
{
    // The process's own system takes everything, also with a domain file:
    // the deformation element has no assembly into the domain systems,
    // whose sum would be this system.
    const bool dynamic = fem_vec->dynamic;
    LocalAssemblyLoop();
    if (type_code == TYPE_CODE_DEFORMATION_FLOW)
    {
        // The flow element reads the start-of-step pressure as its old
        // level.
        if (!dynamic) ExchangeStoredSolution(1);
        AssembleActiveElements(0);
        if (!dynamic) ExchangeStoredSolution(2);
    }
    IncorporateSourceTerms(-1);
    if (dynamic)
        CalcBC_or_SecondaryVariable_Dynamics(true);
    else
        IncorporateBoundaryConditions(-1);
    if (type_code == TYPE_CODE_DEFORMATION_FLOW && !dynamic) RemovePressureIterate();
    FixEmptyRows();
}

void CNQProcessDeformation::LocalAssemblyLoop()
{
    ActivateLinearSolverRecord(equation_system);
    for (const auto& element : mesh->element_list)
    {
        if (!element->mark) continue;
        LoadVecElement(*element);
        fem_vec->AssembleElement(0);
    }
}

void CNQProcessDeformation::UpdateStresses()
{
    fem_vec->subdomain = nullptr;
    for (const auto& element : mesh->element_list)
    {
        if (!element->mark) continue;
        LoadVecElement(*element);
        fem_vec->AssembleElement(1);
    }
}

// b -= A v, v the old-level pressure (the iterate) on the pressure rows:
// the flow rows, assembled for the pressure itself, then give its increment.
void CNQProcessDeformation::RemovePressureIterate()
{
    const std::size_t p = static_cast<std::size_t>(deformation_dimension);
    if (p >= primary_names.size()) return;
    const std::size_t dimension = static_cast<std::size_t>(equation_system->dimension);
    pressure_iterate_.assign(dimension, 0.0);
    const int old_column = new_level_columns[p] - 1;
    bool any = false;
    for (long n = 0; n < nodes_per_variable[p]; ++n)
    {
        const double v = FetchNodeValue(n, old_column);
        pressure_iterate_[static_cast<std::size_t>(equation_offsets[p] + n)] = v;
        any = any || v != 0.0;
    }
    if (!any) return;
    matrix_product_.assign(dimension, 0.0);
    ActivateLinearSolverRecord(equation_system);
    CurrentMatrixMatVek(pressure_iterate_.data(), matrix_product_.data());
    for (std::size_t i = 0; i < dimension; ++i) equation_system->b[i] -= matrix_product_[i];
}

void CNQProcessDeformation::FixEmptyRows()
{
    ActivateLinearSolverRecord(equation_system);
    for (long i = 0; i < equation_system->dimension; ++i)
        if (std::fabs(CurrentMatrixGet(i, i)) < DBL_MIN)
        {
            CurrentMatrixSet(i, i, 1.0);
            equation_system->b[static_cast<std::size_t>(i)] = 0.0;
        }
}
}  // namespace process

// The column operations of a deformation step: the increments of the step
// in the old-level columns, the start-of-step values in the new-level
// columns and in stored_solution, and the solution vector between them.
#include <cmath>
#include <cstdio>

#include "control/base/messages.h"
#include "fem/deformation_element.h"
#include "mesh/mesh.h"
#include "processes/deformation_process.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"

namespace process
{
namespace
{
// Visits node n of variable i with its old-level and new-level columns and
// its entry (equation offset plus node) of the equation vectors and of
// stored_solution, for every variable from `first` on.
template <typename Visit>
void ForEachUnknown(const CNQProcess& p, std::size_t first, Visit visit)
{
    for (std::size_t i = first; i < p.primary_names.size(); ++i)
    {
        const int new_column = p.new_level_columns[i];
        const long offset = p.equation_offsets[i];
        for (long n = 0; n < p.nodes_per_variable[i]; ++n)
            visit(i, n, new_column - 1, new_column, static_cast<std::size_t>(offset + n));
    }
}

// A monolithic coupling mode (11, 110): its operations on the new levels
// and the exchanges of a flow assembly leave the displacements alone.
bool Monolithic()
{
    return deformation_coupling_mode % 11 == 0 && deformation_coupling_mode != 0;
}
}  // namespace

void CNQProcessDeformation::SetInitialGuess()
{
    std::vector<double>& x = equation_system->x;
    ForEachUnknown(*this, 0,
                   [&](std::size_t i, long n, int old_column, int, std::size_t k) {
                       x[k] = static_cast<int>(i) < deformation_dimension
                                  ? FetchNodeValue(n, old_column)
                                  : 0.0;
                   });
}

void CNQProcessDeformation::UpdateIterate(double damping, int mode)
{
    const std::vector<double>& x = equation_system->x;
    const bool newton_type =
        numerics->nonlinear_method != static_cast<int>(NonLinearMethod::PICARD);
    const bool dynamic = fem_vec && fem_vec->dynamic;
    for (std::size_t i = 0; i < primary_names.size(); ++i)
    {
        const int new_column = new_level_columns[i];
        const int old_column = new_column - 1;
        const long offset = equation_offsets[i];
        const bool increment_form = type_code == TYPE_CODE_DEFORMATION_FLOW || dynamic ||
                                    static_cast<int>(i) < deformation_dimension;
        // The other variables of a Newton-type method end the operation at
        // the update of the new levels.
        if (!increment_form && newton_type && mode == 1) return;
        for (long n = 0; n < nodes_per_variable[i]; ++n)
        {
            const double xi = x[static_cast<std::size_t>(offset + n)];
            if (increment_form)
            {
                if (mode == 0)
                    StoreNodeValue(n, old_column, FetchNodeValue(n, old_column) + damping * xi);
                else
                    StoreNodeValue(n, new_column,
                                   FetchNodeValue(n, new_column) + FetchNodeValue(n, old_column));
            }
            else if (newton_type)
                StoreNodeValue(n, new_column, FetchNodeValue(n, new_column) + damping * xi);
            else
                StoreNodeValue(n, new_column, damping * xi);
        }
    }
}

void CNQProcessDeformation::ZeroColumns(int mode)
{
    const std::size_t first =
        mode == 1 && Monolithic() ? static_cast<std::size_t>(deformation_dimension) : 0;
    ForEachUnknown(*this, first,
                   [&](std::size_t, long n, int old_column, int new_column, std::size_t)
                   { StoreNodeValue(n, mode == 0 ? old_column : new_column, 0.0); });
}

void CNQProcessDeformation::StoreSolution()
{
    ForEachUnknown(*this, 0,
                   [&](std::size_t, long n, int, int new_column, std::size_t k)
                   { stored_solution[k] = FetchNodeValue(n, new_column); });
}

void CNQProcessDeformation::ExchangeStoredSolution(int mode)
{
    const std::size_t first =
        mode > 0 && Monolithic() ? static_cast<std::size_t>(deformation_dimension) : 0;
    ForEachUnknown(*this, first,
                   [&](std::size_t, long n, int old_column, int, std::size_t k)
                   {
                       const double stored = stored_solution[k];
                       if (mode > 0) stored_solution[k] = FetchNodeValue(n, old_column);
                       StoreNodeValue(n, old_column, stored);
                   });
}

double CNQProcessDeformation::IncrementNorm() const
{
    if (!equation_system)
    {
        std::printf(" \n Warning: solver not defined, exit from loop_qj");
        ExitFatal();
    }
    double sum = 0.0;
    for (int k = 0; k < equation_system->dimension; ++k)
        sum += equation_system->x[k] * equation_system->x[k];
    return std::sqrt(sum);
}

void CNQProcessDeformation::ResetToStepStart()
{
    for (std::size_t e = 0; e < mesh->element_list.size(); ++e)
        if (mesh->element_list[e]->mark) RecordOf(e).CopyStressLevel(true);
    ForEachUnknown(*this, 0,
                   [&](std::size_t, long n, int, int new_column, std::size_t k)
                   { StoreNodeValue(n, new_column, stored_solution[k]); });
}
}  // namespace process

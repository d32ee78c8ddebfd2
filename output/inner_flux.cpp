/*
 * Uses a process's own right-hand side as working space for node fluxes: At saves the vector
 * before its first change, then assembles into one entry, and the destructor puts the saved values
 * back.
 */
#include "output/inner_flux.h"

#include <algorithm>

#include "mesh/mesh.h"
#include "output/node_value_columns.h"
#include "processes/process.h"
#include "solvers/linear_solver_record.h"

InnerFluxes::InnerFluxes(bool at_start, const std::vector<char>* on_polyline)
    : at_start_(at_start), on_polyline_(on_polyline)
{
}

InnerFluxes::~InnerFluxes()
{
    // Copied back into the same storage, which the element objects point to.
    for (const Kept& kept : kept_)
    {
        std::vector<double>& b = kept.process->equation_system->b;
        std::copy(kept.rhs.begin(), kept.rhs.begin() + std::min(kept.rhs.size(), b.size()), b.begin());
    }
}

double InnerFluxes::At(const NodeValueColumn& column, long node)
{
    if (at_start_) return 0.0;
    CNQProcess& p = *column.process;
    if (!p.equation_system || !p.mesh || node < 0 ||
        node >= static_cast<long>(p.mesh->node_list.size()))
        return 0.0;
    std::vector<double>& b = p.equation_system->b;
    bool kept = false;
    for (const Kept& k : kept_) kept = kept || k.process == &p;
    // Saved once per process and before the entry is zeroed; a later copy would keep assembled
    // fluxes instead of the original values.
    if (!kept) kept_.push_back({&p, b});
    const long row = p.mesh->node_list[node]->equation_index;
    if (row < 0 || static_cast<std::size_t>(row) >= b.size()) return 0.0;
    // Zeroed so that the old right-hand side does not enter the flux.
    b[row] = 0.0;
    p.AssembleParabolicEquationRHSVector(node, on_polyline_);
    return b[row];
}

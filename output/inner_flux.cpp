#include "output/inner_flux.h"

#include "control/messages.h"
#include "output/node_value_columns.h"
#include "processes/process.h"
#include "solvers/linear_solver_record.h"

InnerFluxes::InnerFluxes(bool at_start, const std::vector<char>* on_polyline)
    : at_start_(at_start), on_polyline_(on_polyline)
{
}

InnerFluxes::~InnerFluxes()
{
    for (Kept& kept : kept_) kept.process->equation_system->b = std::move(kept.rhs);
}

double InnerFluxes::At(const NodeValueColumn& column, long)
{
    if (at_start_) return 0.0;
    (void)on_polyline_;
    (void)column;
    ExitNotBuilt("COutput::NODWritePLYDataTEC", "compute the inner flux of a node (FLUX)");
}

// Assembly of steady three-dimensional groundwater flow on the unit cube in
// 100^3 slightly distorted hexahedra (10^6 elements, 1030301 nodes) into
// storage model 2, with 2 x 2 x 2 and 3 x 3 x 3 Gauss points: the element
// loop of the global assembly (make each element current, prepare it,
// integrate its mass and conductance matrices with the medium's
// permeability, add the theta-scheme element equation to the matrix and the
// right-hand side). Zeroing the system between passes is not timed.
//
// elements_per_second is the rate of that loop on one core;
// allocations_per_element counts operator new calls inside the timed loop
// (the sparse rows, grown by the storage layer in the untimed first pass,
// keep their room; the untimed second pass keeps the places of the
// entries); peak_rss_MB is the peak resident memory of the whole
// program (mesh, process tables, velocity records, system).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "control/base/step_state.h"
#include "control/time_control.h"
#include "fem/scalar_element.h"
#include "groundwater_model.h"
#include "memory_use.h"
#include "processes/process.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"
#include "solvers/storage_models.h"

namespace
{
constexpr int kSide = 100;

// The groundwater flow process of the model, made once.
CNQProcess& GroundwaterModel()
{
    static CNQProcess* process = &bench_model::MakeHexGroundwaterModel(kSide);
    return *process;
}

void BM_AssembleSteadyGroundwaterFlowHex(benchmark::State& state)
{
    CNQProcess& p = GroundwaterModel();
    p.fem->SetGaussPointsPerDirection(static_cast<int>(state.range(0)));
    time_step_size = 1.0;
    time_step_number = 1;
    // The first pass grows the sparse rows to the pattern, the second keeps
    // the places its entries took, which every later pass (every later step
    // of a transient run) goes through.
    for (int pass = 0; pass < 2; ++pass)
    {
        ZeroLinearSolver(p.equation_system);
        bench_model::AssembleElements(p);
    }
    const long allocations = bench_model::TimeAssemblies(state, p);
    // An inner row of the conductance matrix sums to zero.
    const long inner = (kSide / 2) * (kSide + 1) * (kSide + 1) + (kSide / 2) * (kSide + 1) + kSide / 2;
    double row_sum = 0.0;
    for (long j = 0; j < p.equation_dimension; ++j)
        if (std::labs(j - inner) <= (kSide + 1) * (kSide + 2) + 1)
            row_sum += MatrixOperationTable.CurrentMatrixGet(inner, j);
    if (std::fabs(row_sum) > 1e-12 || !(MatrixOperationTable.CurrentMatrixGet(inner, inner) > 0.0))
        state.SkipWithError("the assembled matrix is not a conductance matrix");

    const double elements = static_cast<double>(p.mesh->element_list.size());
    state.counters["elements"] = elements;
    state.counters["gauss_points"] = static_cast<double>(p.fem->gauss_point_count);
    state.counters["elements_per_second"] =
        benchmark::Counter(elements, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["allocations_per_element"] =
        static_cast<double>(allocations) / (elements * static_cast<double>(state.iterations()));
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_AssembleSteadyGroundwaterFlowHex)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
}  // namespace

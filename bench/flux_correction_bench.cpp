// The flux-corrected transport pass next to the element assembly it follows,
// in one run, on the transient groundwater flow model of the unit cube in
// 50^3 slightly distorted hexahedra (132651 nodes) with storage model 2 and
// 2 x 2 x 2 Gauss points.
//
// BM_AssembleTransientGroundwaterFlowHex50 times the element loop of the
// global assembly (as the groundwater assembly benchmark does); the pass
// takes its matrix, and the consistent-mass entries and lumped masses of its
// element mass matrices (the terms that the element loop of a
// flux-corrected pass collects), and a front in the old level with a
// smoothed predictor. BM_FluxCorrectionPassHex50 times the pass alone, at
// theta 1 (the default: no explicit part) and theta 0.5 (every row visited
// twice more for the explicit part and the weight). Restoring the system and
// the mass entries between passes is not timed.
//
// The model lives in this program of its own: the benchmarks of one program
// share the global model lists, and the groundwater assembly benchmark keeps
// its model of 10^6 elements there.
//
// ms_per_pass / ms_per_assembly are the times of one pass and one assembly;
// allocations counts operator new calls inside the timed loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "control/base/step_state.h"
#include "control/time_control.h"
#include "fem/scalar_element.h"
#include "groundwater_model.h"
#include "memory_use.h"
#include "mesh/mesh.h"
#include "processes/process.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"
#include "solvers/sparse_matrix_dok.h"
#include "solvers/storage_models.h"

namespace
{
constexpr int kSide = 50;

// The model, its matrix assembled once (which grows the sparse rows to
// their pattern), the mass entries and lumped masses of its elements, and
// the two levels of the node values.
struct Model
{
    CNQProcess* process = nullptr;
    // The consistent-mass entries in the row order of the entry matrix.
    std::vector<double> mass_entries;

    Model()
    {
        process = &bench_model::MakeHexGroundwaterModel(
            kSide, "$STORAGE\n1 1e-4\n", "$FEM_FCT\n1 0 -1\n$ELE_GAUSS_POINTS\n2\n");
        time_step_size = 1.0;
        time_step_number = 1;

        // The matrix, and the element mass matrices into the entry matrix
        // and the lumped masses as the pass's element loop adds them.
        CNQProcess& p = *process;
        ZeroLinearSolver(p.equation_system);
        FiniteElement::CFiniteElementStd& fem = *p.fem;
        Math_Group::SparseMatrixDOK& M = *p.fct_matrix;
        Math_Group::Matrix& lumped = *p.fct_vectors[0];
        for (const auto& element : p.mesh->element_list)
        {
            fem.LoadElementGeometry(*element);
            fem.AssembleElement();
            const int n = element->corner_node_count;
            for (int i = 0; i < n; ++i)
            {
                const long a = element->node_indices[static_cast<std::size_t>(i)];
                for (int j = 0; j < n; ++j)
                {
                    const double m = fem.mass->At(i, j);
                    lumped.At(static_cast<int>(a)) += m;
                    if (j != i)
                        M.At(a, element->node_indices[static_cast<std::size_t>(j)]) += m;
                }
            }
        }
        for (long i = 0; i < M.Rows(); ++i)
            for (const auto& entry : M.RowEntries(i))
                mass_entries.push_back(entry.second);
        // Old level: 1 for x < 0.5; the predictor: the front smoothed.
        for (const auto& node : p.mesh->node_list)
        {
            const long k = node->equation_index;
            p.StoreNodeValue(k, 0, node->x < 0.5 ? 1.0 : 0.0);
            p.StoreNodeValue(k, 1, 0.5 * (1.0 - std::tanh((node->x - 0.52) / 0.03)));
        }
    }

    // The system and the mass entries as the element loop leaves them.
    void Restore()
    {
        CNQProcess& p = *process;
        ZeroLinearSolver(p.equation_system);
        bench_model::AssembleElements(p);
        std::size_t k = 0;
        Math_Group::SparseMatrixDOK& M = *p.fct_matrix;
        for (long i = 0; i < M.Rows(); ++i)
            for (auto& entry : M.RowEntries(i))
                entry.second = mass_entries[k++];
    }
};

Model& TheModel()
{
    static Model model;
    return model;
}

void BM_AssembleTransientGroundwaterFlowHex50(benchmark::State& state)
{
    Model& model = TheModel();
    CNQProcess& p = *model.process;
    const long allocations = bench_model::TimeAssemblies(state, p);
    state.counters["elements"] = static_cast<double>(p.mesh->element_list.size());
    state.counters["gauss_points"] = static_cast<double>(p.fem->gauss_point_count);
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_AssembleTransientGroundwaterFlowHex50)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FluxCorrectionPassHex50(benchmark::State& state)
{
    Model& model = TheModel();
    CNQProcess& p = *model.process;
    p.numerics->time_theta = state.range(0) / 10.0;
    long allocations = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        model.Restore();
        state.ResumeTiming();
        const long before = AllocationCount();
        p.ApplyFluxCorrection();
        allocations += AllocationCount() - before;
        benchmark::ClobberMemory();
    }
    // The artificial diffusion keeps the row sums: an inner row gains just
    // its lumped mass over dt.
    const long inner = (kSide / 2) * (kSide + 1) * (kSide + 1) + (kSide / 2) * (kSide + 1) + kSide / 2;
    double after = 0.0;
    auto sum = [&after](long, double a) { after += a; };
    CurrentMatrixVisitRow(inner, sum);
    model.Restore();
    double before = 0.0;
    auto sum_before = [&before](long, double a) { before += a; };
    CurrentMatrixVisitRow(inner, sum_before);
    const double expected = before * p.numerics->time_theta + p.fct_vectors[0]->At(static_cast<int>(inner));
    if (std::fabs(after - expected) > 1e-9 * std::fabs(expected))
        state.SkipWithError("the pass changed the row sums of the operator");
    p.numerics->time_theta = 1.0;
    state.counters["nodes"] = static_cast<double>(p.mesh->corner_node_count);
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_FluxCorrectionPassHex50)->Arg(10)->Arg(5)->Iterations(5)->Unit(benchmark::kMillisecond);
}  // namespace

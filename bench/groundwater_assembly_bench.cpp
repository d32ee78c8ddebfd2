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
// keep their room); peak_rss_MB is the peak resident memory of the whole
// program (mesh, process tables, velocity records, system).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "control/base/step_state.h"
#include "control/time_control.h"
#include "fem/scalar_element.h"
#include "hex_mesh_file.h"
#include "materials/fluid_properties.h"
#include "materials/medium_group.h"
#include "materials/medium_properties.h"
#include "memory_use.h"
#include "mesh/mesh_file.h"
#include "mesh/mesh_list.h"
#include "processes/process.h"
#include "processes/process_file.h"
#include "solvers/linear_solver_record.h"
#include "solvers/numerics.h"
#include "solvers/storage_models.h"

namespace
{
constexpr int kSide = 100;

// The groundwater flow process of the model, made once as the driver's
// set-up makes it.
CNQProcess& GroundwaterModel()
{
    static CNQProcess* process = nullptr;
    if (process) return *process;
    const std::string base = bench_mesh::WriteStructuredHexMesh(kSide, 0.2);
    auto write = [&base](const char* extension, const char* text)
    { std::ofstream(base + extension) << text; };
    write(".pcs", "#PROCESS\n$PCS_TYPE\nGROUNDWATER_FLOW\n#STOP\n");
    write(".mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n#STOP\n");
    write(".mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n3\n$PERMEABILITY_TENSOR\n"
                  "ISOTROPIC 1e-5\n#STOP\n");
    write(".num", "#NUMERICS\n$PCS_TYPE\nGROUNDWATER_FLOW\n$LINEAR_SOLVER\n2 1 1e-10 1000 1.0 1 2\n"
                  "#STOP\n");
    PCSRead(base);
    MFPRead(base);
    MMPRead(base);
    NUMRead(base);
    std::unique_ptr<CFEMesh> mesh = FEMRead(base);
    mesh->ConstructGrid();
    all_meshes.push_back(std::move(mesh));
    for (const char* extension : {".msh", ".pcs", ".mfp", ".mmp", ".num"})
        std::filesystem::remove(base + extension);
    SetSparseCapacities(problem_dimension_index);
    time_controls.push_back(std::make_unique<CTimeDiscretization>());
    time_controls.back()->pcs_type_name = "GROUNDWATER_FLOW";
    process = process_list.front().get();
    process->Config();
    process->Create();
    MMPAssignProcess(process);
    process->ConfigureFiniteElementObject();
    return *process;
}

void AssembleElements(CNQProcess& p)
{
    FiniteElement::CFiniteElementStd& fem = *p.fem;
    for (const auto& element : p.mesh->element_list)
    {
        fem.LoadElementGeometry(*element);
        fem.AssembleElement();
    }
}

void BM_AssembleSteadyGroundwaterFlowHex(benchmark::State& state)
{
    CNQProcess& p = GroundwaterModel();
    p.fem->SetGaussPointsPerDirection(static_cast<int>(state.range(0)));
    time_step_size = 1.0;
    time_step_number = 1;
    // The first pass grows the sparse rows to the pattern.
    ZeroLinearSolver(p.equation_system);
    AssembleElements(p);
    long allocations = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ZeroLinearSolver(p.equation_system);
        state.ResumeTiming();
        const long before = AllocationCount();
        AssembleElements(p);
        allocations += AllocationCount() - before;
        benchmark::ClobberMemory();
    }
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

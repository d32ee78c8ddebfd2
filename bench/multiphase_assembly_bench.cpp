// One assembly of a MULTI_PHASE_FLOW step and of a PS_GLOBAL step (van
// Genuchten medium, no vapour) on the unit cube in 50^3 slightly distorted
// hexahedra with 2 x 2 x 2 Gauss points, each timed in the same run next to
// the groundwater flow assembly of the same mesh: the element loop of the
// global assembly (make each element current, prepare it, integrate its
// two-block mass and conductance matrices and its gravity, add the element
// equations to the matrix and the right-hand side). Zeroing the systems
// between passes is not timed.
//
// groundwater_ / multiphase_ / psglobal_elements_per_second are the rates of
// the loops on one core, *_time_ratio the time per element over the
// groundwater time per element, *_allocations_per_element the operator new
// calls inside the timed loops.
#include <benchmark/benchmark.h>

#include "control/base/step_state.h"
#include "groundwater_model.h"
#include "memory_use.h"

namespace
{
constexpr int kSide = 50;

// Groundwater flow, MULTI_PHASE_FLOW and PS_GLOBAL on one mesh; the
// capillary pressure 1e4 Pa and the gas pressure 1e5 Pa of the multiphase
// flow, the liquid pressure 1e5 Pa and the gas saturation 0.3 of PS_GLOBAL,
// at every node.
void MultiPhaseModel()
{
    const char* linear = "$LINEAR_SOLVER\n2 1 1e-10 1000 1.0 1 2\n";
    bench_model::MakeHexModel(
        kSide,
        {{".pcs", "#PROCESS\n$PCS_TYPE\nGROUNDWATER_FLOW\n#PROCESS\n$PCS_TYPE\nMULTI_PHASE_FLOW\n"
                  "#PROCESS\n$PCS_TYPE\nPS_GLOBAL\n#STOP\n"},
         {".mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n$VISCOSITY\n1 1e-3\n"
                  "#FLUID_PROPERTIES\n$FLUID_TYPE\nGAS\n$DENSITY\n1 1.2\n$VISCOSITY\n1 1.8e-5\n"
                  "#STOP\n"},
         {".mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n3\n$PERMEABILITY_TENSOR\n"
                  "ISOTROPIC 1e-5\n$POROSITY\n1 0.3\n$STORAGE\n1 1e-6\n$CAPILLARY_PRESSURE\n4 2\n"
                  "$PERMEABILITY_SATURATION\n4 0.1 1 0.5\n15 0.05 1 0.5\n#STOP\n"},
         {".num", std::string("#NUMERICS\n$PCS_TYPE\nGROUNDWATER_FLOW\n") + linear +
                      "#NUMERICS\n$PCS_TYPE\nMULTI_PHASE_FLOW\n" + linear +
                      "#NUMERICS\n$PCS_TYPE\nPS_GLOBAL\n" + linear + "#STOP\n"}});
    const auto fill = [](CNQProcess& p, const char* name, double value)
    {
        const int column = p.NodeValueColumn(name, "MultiPhaseModel");
        for (long k = 0; k < static_cast<long>(p.mesh->node_list.size()); ++k)
        {
            p.StoreNodeValue(k, column, value);
            p.StoreNodeValue(k, column + 1, value);
        }
    };
    fill(*process_list[1], "PRESSURE1", 1e4);
    fill(*process_list[1], "PRESSURE2", 1e5);
    fill(*process_list[2], "PRESSURE1", 1e5);
    fill(*process_list[2], "SATURATION2", 0.3);
}

void BM_MultiPhaseNextToGroundwaterHex(benchmark::State& state)
{
    MultiPhaseModel();
    CNQProcess* processes[3] = {process_list[0].get(), process_list[1].get(),
                                process_list[2].get()};
    for (CNQProcess* p : processes) p->fem->SetGaussPointsPerDirection(2);
    time_step_size = 1.0;
    time_step_number = 1;
    // First passes grow the sparse rows to the pattern.
    long unused = 0;
    for (CNQProcess* p : processes) bench_model::TimedPass(*p, unused);
    double seconds[3] = {0.0, 0.0, 0.0};
    long allocations[3] = {0, 0, 0};
    for (auto _ : state)
    {
        double total = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            const double t = bench_model::TimedPass(*processes[k], allocations[k]);
            seconds[k] += t;
            total += t;
        }
        state.SetIterationTime(total);
        benchmark::ClobberMemory();
    }
    const double elements = static_cast<double>(processes[0]->mesh->element_list.size());
    const double passes = static_cast<double>(state.iterations());
    state.counters["elements"] = elements;
    state.counters["gauss_points"] = static_cast<double>(processes[1]->fem->gauss_point_count);
    const char* names[3] = {"groundwater", "multiphase", "psglobal"};
    for (int k = 0; k < 3; ++k)
    {
        const std::string name = names[k];
        state.counters[name + "_elements_per_second"] = elements * passes / seconds[k];
        state.counters[name + "_allocations_per_element"] =
            static_cast<double>(allocations[k]) / (elements * passes);
        if (k > 0) state.counters[name + "_time_ratio"] = seconds[k] / seconds[0];
    }
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
    DeleteAllProcesses();
}
BENCHMARK(BM_MultiPhaseNextToGroundwaterHex)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
}  // namespace

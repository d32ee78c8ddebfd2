// One assembly of a three-dimensional mass-transport step (dispersion and
// advection of one component) on the unit cube in 50^3 slightly distorted
// hexahedra with 2 x 2 x 2 Gauss points, timed in the same run next to the
// groundwater flow assembly of the same mesh: the element loop of the global
// assembly (make each element current, prepare it, integrate its matrices,
// add the element equation to the matrix and the right-hand side). The
// Gauss-point velocities are a uniform oblique flow, so that the dispersion
// tensor is full. Zeroing the systems between passes is not timed.
//
// groundwater_ / transport_elements_per_second are the rates of the two
// loops on one core, time_ratio the transport time per element over the
// groundwater time per element, transport_allocations_per_element the
// operator new calls inside the timed transport loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "control/base/step_state.h"
#include "control/time_control.h"
#include "fem/element_gp_velocity.h"
#include "fem/scalar_element.h"
#include "groundwater_model.h"
#include "materials/component_properties.h"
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
constexpr int kSide = 50;

// The groundwater flow and mass transport processes of the model, made as
// the driver's set-up makes them, in lists emptied first (other benchmarks
// of the program keep their models there).
std::pair<CNQProcess*, CNQProcess*> TransportModel()
{
    bench_model::MakeHexModel(
        kSide,
        {{".pcs", "#PROCESS\n$PCS_TYPE\nGROUNDWATER_FLOW\n#PROCESS\n$PCS_TYPE\nMASS_TRANSPORT\n"
                  "#STOP\n"},
         {".mfp", "#FLUID_PROPERTIES\n$FLUID_TYPE\nLIQUID\n$DENSITY\n1 1000\n#STOP\n"},
         {".mcp", "#COMPONENT_PROPERTIES\n$NAME\nTRACER\n$MOBILE\n1\n$DIFFUSION\n1 1e-9\n#STOP\n"},
         {".mmp", "#MEDIUM_PROPERTIES\n$GEOMETRY_DIMENSION\n3\n$PERMEABILITY_TENSOR\n"
                  "ISOTROPIC 1e-5\n$POROSITY\n1 0.3\n$TORTUOSITY\n1 0.5\n"
                  "$MASS_DISPERSION\n1 0.1 0.01\n#STOP\n"},
         {".num", "#NUMERICS\n$PCS_TYPE\nGROUNDWATER_FLOW\n$LINEAR_SOLVER\n2 1 1e-10 1000 1.0 1 2\n"
                  "#NUMERICS\n$PCS_TYPE\nMASS_TRANSPORT\n$LINEAR_SOLVER\n2 1 1e-10 1000 0.5 1 2\n"
                  "#STOP\n"}});
    // A uniform oblique Darcy velocity at every Gauss point of the flow's
    // records (those the transport reads).
    const std::size_t elements = process_list.front()->mesh->element_list.size();
    for (std::size_t e = 0; e < elements; ++e)
    {
        ElementGPVelocity v = gp_velocity_store[e];
        v.SetGaussPointCount(8);
        for (int g = 0; g < 8; ++g)
        {
            v.At(0, g) = 1e-5;
            v.At(1, g) = 4e-6;
            v.At(2, g) = -2e-6;
        }
    }
    return {process_list[0].get(), process_list[1].get()};
}

void BM_MassTransportNextToGroundwaterHex(benchmark::State& state)
{
    auto [flow, transport] = TransportModel();
    for (CNQProcess* p : {flow, transport}) p->fem->SetGaussPointsPerDirection(2);
    time_step_size = 1.0;
    time_step_number = 1;
    // First passes grow the sparse rows to the pattern.
    long unused = 0;
    bench_model::TimedPass(*flow, unused);
    bench_model::TimedPass(*transport, unused);
    double flow_seconds = 0.0, transport_seconds = 0.0;
    long flow_allocations = 0, transport_allocations = 0;
    for (auto _ : state)
    {
        const double f = bench_model::TimedPass(*flow, flow_allocations);
        const double t = bench_model::TimedPass(*transport, transport_allocations);
        flow_seconds += f;
        transport_seconds += t;
        state.SetIterationTime(f + t);
        benchmark::ClobberMemory();
    }
    // The transport matrix of an inner row: advection and dispersion make it
    // unsymmetric.
    ActivateLinearSolverRecord(transport->equation_system);
    const long m = kSide + 1;
    const long inner = (kSide / 2) * m * m + (kSide / 2) * m + kSide / 2;
    if (!(MatrixOperationTable.CurrentMatrixGet(inner, inner) > 0.0) ||
        MatrixOperationTable.CurrentMatrixGet(inner, inner + 1) ==
            MatrixOperationTable.CurrentMatrixGet(inner + 1, inner))
        state.SkipWithError("the transport matrix carries no advection");

    const double elements = static_cast<double>(flow->mesh->element_list.size());
    const double passes = static_cast<double>(state.iterations());
    state.counters["elements"] = elements;
    state.counters["gauss_points"] = static_cast<double>(transport->fem->gauss_point_count);
    state.counters["groundwater_elements_per_second"] = elements * passes / flow_seconds;
    state.counters["transport_elements_per_second"] = elements * passes / transport_seconds;
    state.counters["time_ratio"] = transport_seconds / flow_seconds;
    state.counters["groundwater_allocations_per_element"] =
        static_cast<double>(flow_allocations) / (elements * passes);
    state.counters["transport_allocations_per_element"] =
        static_cast<double>(transport_allocations) / (elements * passes);
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
    DeleteAllProcesses();
}
BENCHMARK(BM_MassTransportNextToGroundwaterHex)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
}  // namespace

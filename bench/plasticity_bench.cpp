// Stress integrations at plastic Gauss points, each against the elastic
// stress update (D times the strain increment, added to the stored stress)
// of the same point in the same run. One quadrilateral (plane strain, 4
// components) or hexahedron (6 components) record; the trial states lie
// well beyond the surface, so that every call returns; assembly passes
// (update 0), the tangent formed as the deformation element forms it.
//
// Counters (one core):
//   integrations_per_second  stress integrations (with their tangent)
//   elastic_ratio            time of one integration over the elastic update
//   allocations_per_point    operator new calls per integration
//
// Measured (Release, one core of a loaded 15-core machine, four runs; the
// elastic update itself takes 15 to 35 ns):
//   Drucker-Prager cone, plane  6.2M to 7.5M per second, ratio 5.8 to 10.6
//   Drucker-Prager cone, 3-D    2.3M to 4.5M per second, ratio 7.9 to 12.3
//   Drucker-Prager apex, 3-D    3.1M to 4.4M per second, ratio 6.8 to 10.8
//   Cam-clay, 3-D               0.64M to 0.92M per second, ratio 29 to 60
//                               (about five hardening passes and the
//                               tangent through the matrix's entry calls)
//   single yield surface, 3-D   470 to 485 per second, ratio about 1.1e5
//                               (one sub-step per hundredth of the angle
//                               the increment turns the deviator, at least
//                               four, each a local Newton on 19 unknowns,
//                               and the tangent chained over them)
// and no allocation per Gauss point in any of them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fem/element_stress_record.h"
#include "materials/solid_properties.h"
#include "memory_use.h"
#include "mesh/element.h"
#include "processes/deformation_process.h"
#include "processes/process.h"

namespace
{
// The model: one solid, its record, the strain increment and D.
struct PlasticPoint
{
    std::unique_ptr<Mesh_Group::CElem> element;
    std::unique_ptr<ElementStressRecord> record;
    CSolidProperties* solid = nullptr;
    Math_Group::Matrix D, tangent;
    double strain[6] = {0, 0, 0, 0, 0, 0};
    int n = 4;
};

PlasticPoint MakePoint(const std::string& plasticity, int dimension, const double* strain,
                       double stored_mean, const char* youngs_modulus = "3e7")
{
    MSPClear();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pmx_plasticity_bench";
    std::filesystem::create_directories(dir);
    {
        std::ofstream f(dir / "m.msp");
        f << "#SOLID_PROPERTIES\n$ELASTICITY\nPOISSION 0.25\nYOUNGS_MODULUS\n1 " << youngs_modulus << "\n"
          << plasticity << "#STOP\n";
    }
    MSPRead((dir / "m").string());
    PlasticPoint p;
    p.element = std::make_unique<Mesh_Group::CElem>(0);
    p.element->setElementProperties(dimension == 3 ? MshElemType::HEX : MshElemType::QUAD, false);
    p.record = std::make_unique<ElementStressRecord>(*p.element, 3, false);
    p.solid = solid_properties[0].get();
    p.n = dimension == 3 ? 6 : 4;
    p.solid->ComputeLameConstants();
    p.D.Reallocate(p.n, p.n);
    p.tangent.Reallocate(p.n, p.n);
    p.solid->IsotropicElasticityMatrix(dimension, p.D);
    for (int i = 0; i < p.n; ++i) p.strain[i] = strain[i];
    for (int g = 0; g < p.record->GaussPoints(); ++g)
        for (int i = 0; i < 3; ++i) p.record->current_stress->At(i, g) = -stored_mean;
    if (p.record->camclay_history_1)
        for (int g = 0; g < p.record->GaussPoints(); ++g)
        {
            p.record->camclay_history_1->At(g) = 1e5;
            p.record->camclay_history_2->At(g) = 1.0;
        }
    deformation_coupling_mode = 101;
    return p;
}

// sigma = D eps + the stored stress.
inline void ElasticUpdate(PlasticPoint& p, double* stress)
{
    const double* D = p.D.Data();
    for (int i = 0; i < p.n; ++i)
    {
        double sum = p.record->current_stress->At(i, 0);
        for (int j = 0; j < p.n; ++j) sum += D[i * p.n + j] * p.strain[j];
        stress[i] = sum;
    }
}

inline void Increment(PlasticPoint& p, double* stress)
{
    const double* D = p.D.Data();
    for (int i = 0; i < p.n; ++i)
    {
        double sum = 0.0;
        for (int j = 0; j < p.n; ++j) sum += D[i * p.n + j] * p.strain[j];
        stress[i] = sum;
    }
}

// Seconds per call of f over a fixed count, the best of three.
template <typename F>
double SecondsPerCall(F&& f, long count)
{
    double best = 1e30;
    for (int k = 0; k < 3; ++k)
    {
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < count; ++i) f();
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (s < best) best = s;
    }
    return best / static_cast<double>(count);
}

void Report(benchmark::State& state, PlasticPoint& p, double model_seconds, long allocations,
            long calls)
{
    double stress[6];
    const double elastic = SecondsPerCall(
        [&]
        {
            ElasticUpdate(p, stress);
            benchmark::DoNotOptimize(stress);
        },
        200000);
    state.counters["integrations_per_second"] = 1.0 / model_seconds;
    state.counters["elastic_ratio"] = model_seconds / elastic;
    state.counters["allocations_per_point"] =
        static_cast<double>(allocations) / static_cast<double>(calls);
}

// The benchmark loop of one integration (allocations counted), then the
// timed comparison with the elastic update.
template <typename F>
void Measure(benchmark::State& state, PlasticPoint& p, F& call, long count)
{
    long calls = 0;
    const long before = AllocationCount();
    for (auto _ : state)
    {
        call();
        ++calls;
    }
    const long allocations = AllocationCount() - before;
    Report(state, p, SecondsPerCall(call, count), allocations, calls);
}

void RunDruckerPrager(benchmark::State& state, int dimension, bool apex)
{
    const double cone[6] = {-4e-4, -1e-3, 2e-4, 1.5e-3, -6e-4, 9e-4};
    const double tension[6] = {1e-3, 8e-4, 1.1e-3, 1e-4, -5e-5, 2e-4};
    PlasticPoint p = MakePoint("$PLASTICITY\nDRUCKER-PRAGER\n1e4\n1e6\n30\n10\n0\n", dimension,
                               apex ? tension : cone, 0.0);
    CSolidProperties& s = *p.solid;
    s.SetupDruckerPragerParameters();
    double stress[6];
    double multiplier = 0.0;
    auto call = [&]
    {
        Increment(p, stress);
        if (s.DruckerPragerStressIntegration(0, *p.record, stress, multiplier, 0))
            s.DruckerPragerConsistentTangent(p.tangent, multiplier, dimension);
        benchmark::DoNotOptimize(stress);
    };
    Measure(state, p, call, 200000);
}

void BM_DruckerPragerCone2D(benchmark::State& state)
{
    RunDruckerPrager(state, 2, false);
}
void BM_DruckerPragerCone3D(benchmark::State& state)
{
    RunDruckerPrager(state, 3, false);
}
void BM_DruckerPragerApex3D(benchmark::State& state)
{
    RunDruckerPrager(state, 3, true);
}

void BM_CamClay3D(benchmark::State& state)
{
    const double strain[6] = {-2e-2, -1e-2, -1.5e-2, 2e-2, -1e-2, 5e-3};
    PlasticPoint p = MakePoint(
        "$PLASTICITY\nCAM-CLAY\n1.2\n0.2\n0.05\n1\n1\n1e5\n0\n0\n0\n1e3\n", 3, strain, 8e4);
    CSolidProperties& s = *p.solid;
    double stress[6];
    auto call = [&]
    {
        for (int i = 0; i < 6; ++i) stress[i] = p.strain[i];
        s.CamClayStressIntegration(0, *p.record, stress, p.tangent, 0);
        benchmark::DoNotOptimize(stress);
    };
    Measure(state, p, call, 50000);
}
// The single yield surface in 3-D: a shear-dominated increment from a
// shifted, compressed state (the hardening parameters at their initial
// values, rates 0.5), assembly passes with the consistent tangent.
void BM_SingleYieldSurface3D(benchmark::State& state)
{
    const double initial[7] = {0.01, 0.1, 1e-4, 1e-4, 20.0, 0.5, 0.5};
    const double strain[6] = {-2e-3, 1e-3, 0.0, 3e-3, -1e-3, 2e-3};
    std::string rows = "$PLASTICITY\nSINGLE_YIELD_SURFACE\n";
    for (const char* value : {"0.01", "0.1", "1e-4", "1e-4", "20", "0.5", "0.5", "0.02", "0.2",
                              "2e-4", "2e-4", "60", "0.8", "0.7", "1.5", "0.2", "0.5", "0.5",
                              "0.5", "0.1", "0", "0", "0"})
        rows += std::string(value) + "\n";
    PlasticPoint p = MakePoint(rows, 3, strain, 0.0, "3e4");
    CSolidProperties& s = *p.solid;
    const double stored[6] = {-120.0, -90.0, -100.0, 10.0, 5.0, -8.0};
    for (int g = 0; g < p.record->GaussPoints(); ++g)
    {
        for (int i = 0; i < 6; ++i) p.record->current_stress->At(i, g) = stored[i];
        for (int k = 0; k < 7; ++k) p.record->hardening_history->At(k, g) = initial[k];
    }
    deformation_newton_tolerance = 1e-8;
    double stress[6];
    auto call = [&]
    {
        Increment(p, stress);
        s.MatCalcStressKX(0, *p.record, p.D, p.tangent, stress, 0);
        benchmark::DoNotOptimize(stress);
    };
    Measure(state, p, call, 2000);
}
}  // namespace

BENCHMARK(BM_DruckerPragerCone2D);
BENCHMARK(BM_DruckerPragerCone3D);
BENCHMARK(BM_DruckerPragerApex3D);
BENCHMARK(BM_CamClay3D);
BENCHMARK(BM_SingleYieldSurface3D);

// The density of the free-energy equation of state (density model 13) for
// carbon dioxide and water at states across the bracket table, and the
// Peng-Robinson compressibility with its two derivatives that the PTC_FLOW
// terms call at every Gauss point.
//
// Counters of BM_DensitySearch: "searches/s"; "evaluations/search" the mean
// residual evaluations of one search ("iterations/search" the Brent
// iterations, two fewer); "search/residual" the time of one search divided
// by the time of one PressureResidualAtDensity evaluation at the same states,
// measured in the same run (the search costs its residual evaluations and
// nothing more when this stays at most evaluations/search + 1);
// "allocations/call" the heap allocations per search after the first.
//
//   build-rel/bench/pmx_bench --benchmark_filter='DensitySearch|PengRobinson'
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "materials/fluid_properties.h"
#include "materials/real_gas_eos.h"
#include "memory_use.h"

namespace
{
struct State
{
    int fluid;
    double T, p;
};

// One state in every row of the bracket table of the two fluids.
const std::vector<State> kStates = {
    {kFluidCO2, 280.0, 3e6},     // vapour below the saturation pressure
    {kFluidCO2, 280.0, 5e6},     // compressed liquid
    {kFluidCO2, 320.0, 5e6},     // supercritical gas
    {kFluidCO2, 320.0, 20e6},    // supercritical, dense
    {kFluidCO2, 500.0, 50e6},    // hot and dense
    {kFluidWater, 320.0, 1e3},   // steam, bracket up to 0.15
    {kFluidWater, 380.0, 1e4},   // steam, up to 1.4
    {kFluidWater, 420.0, 1e5},   // steam, up to 2.6
    {kFluidWater, 500.0, 1e6},   // steam, up to the saturated vapour
    {kFluidWater, 400.0, 1e6},   // liquid, from 900
    {kFluidWater, 500.0, 5e6},   // liquid, from 710
    {kFluidWater, 600.0, 20e6},  // liquid, from 300
    {kFluidWater, 700.0, 1e6},   // supercritical steam
    {kFluidWater, 900.0, 50e6},  // supercritical, dense
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void LoadFluids()
{
    fluid_properties.clear();
    for (const char* name : {"CO2", "WATER"})
    {
        fluid_properties.push_back(std::make_unique<CFluidProperties>());
        fluid_properties.back()->LoadEOSCoefficients(name);
    }
}

void BM_DensitySearch(benchmark::State& state)
{
    LoadFluids();
    std::vector<double> densities(kStates.size());
    int evaluations = 0;
    for (std::size_t i = 0; i < kStates.size(); ++i)
        densities[i] = zbrent(kStates[i].T, kStates[i].p, kStates[i].fluid, 1e-8, &evaluations);

    double search_seconds = 0.0, residual_seconds = 0.0;
    long searches = 0, total_evaluations = 0, residuals = 0, allocations = 0;
    double sink = 0.0;
    for (auto _ : state)
    {
        const long allocated = AllocationCount();
        auto start = std::chrono::steady_clock::now();
        for (const State& s : kStates)
        {
            sink += zbrent(s.T, s.p, s.fluid, 1e-8, &evaluations);
            total_evaluations += evaluations;
        }
        search_seconds += Seconds(start);
        allocations += AllocationCount() - allocated;
        searches += static_cast<long>(kStates.size());

        // The same states, one residual evaluation each, ten times over.
        start = std::chrono::steady_clock::now();
        for (int repeat = 0; repeat < 10; ++repeat)
            for (std::size_t i = 0; i < kStates.size(); ++i)
                sink += PressureResidualAtDensity(kStates[i].T, kStates[i].p, kStates[i].fluid,
                                                  densities[i] * (1.0 + 1e-3 * repeat));
        residual_seconds += Seconds(start);
        residuals += 10 * static_cast<long>(kStates.size());
    }
    benchmark::DoNotOptimize(sink);
    const double per_search = static_cast<double>(total_evaluations) / searches;
    state.counters["searches/s"] = searches / search_seconds;
    state.counters["evaluations/search"] = per_search;
    state.counters["iterations/search"] = per_search - 2.0;
    state.counters["search/residual"] =
        (search_seconds / searches) / (residual_seconds / residuals);
    state.counters["allocations/call"] = static_cast<double>(allocations) / searches;
    fluid_properties.clear();
}
BENCHMARK(BM_DensitySearch)->Unit(benchmark::kMicrosecond);

// z, dz/dp and dz/dT of carbon dioxide at one Gauss point's state.
void BM_PengRobinson(benchmark::State& state)
{
    CFluidProperties f;
    f.super_compressibility = {0.0, 7377300.0, 304.1282, 0.22491, 44.0099};
    double sink = f.PengRobinsonCompressibility(5e6, 320.0);
    long calls = 0, allocations = 0;
    double p = 5e6;
    for (auto _ : state)
    {
        const long allocated = AllocationCount();
        sink += f.PengRobinsonCompressibility(p, 320.0) +
                f.PengRobinsonPressureDerivative(p, 320.0) +
                f.PengRobinsonTemperatureDerivative(p, 320.0);
        allocations += AllocationCount() - allocated;
        p = p < 10e6 ? p + 1.0 : 5e6;
        ++calls;
    }
    benchmark::DoNotOptimize(sink);
    state.counters["allocations/call"] = static_cast<double>(allocations) / calls;
}
BENCHMARK(BM_PengRobinson);
}  // namespace

// Reading and building the topology of structured hexahedral meshes of n^3
// elements, and making their edges (which the topology leaves to the first
// request). The time per element stays flat from 50^3 to 100^3 (the fitted
// complexity is printed as O(N)); peak_rss_MB is the process's peak resident
// memory after the run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "hex_mesh_file.h"
#include "memory_use.h"
#include "mesh/mesh_file.h"

namespace
{
// timing_edges: the time of making the edges, else of reading the mesh
// and building its topology.
void ReadConstructAndMakeEdges(benchmark::State& state, bool timing_edges)
{
    const int n = static_cast<int>(state.range(0));
    const std::string base = bench_mesh::WriteStructuredHexMesh(n);
    std::size_t edges = 0;
    for (auto _ : state)
    {
        if (timing_edges) state.PauseTiming();
        std::unique_ptr<CFEMesh> mesh = FEMRead(base);
        mesh->ConstructGrid();
        if (timing_edges)
            state.ResumeTiming();
        else
            state.PauseTiming();
        edges = mesh->EdgeList().size();
        benchmark::DoNotOptimize(edges);
        if (!timing_edges) state.ResumeTiming();
    }
    std::filesystem::remove(base + ".msh");
    const long elements = static_cast<long>(n) * n * n;
    state.SetComplexityN(elements);
    state.counters["elements"] = static_cast<double>(elements);
    state.counters["edges"] = static_cast<double>(edges);
    // seconds per element (printed with its unit, e.g. "8.3us")
    state.counters["per_element"] = benchmark::Counter(
        static_cast<double>(elements),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}
void BM_ReadAndConstructHexMesh(benchmark::State& state)
{
    ReadConstructAndMakeEdges(state, false);
}
void BM_MakeHexMeshEdges(benchmark::State& state)
{
    ReadConstructAndMakeEdges(state, true);
}
BENCHMARK(BM_ReadAndConstructHexMesh)
    ->Arg(50)
    ->Arg(63)
    ->Arg(79)
    ->Arg(100)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_MakeHexMeshEdges)
    ->Arg(50)
    ->Arg(100)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->Complexity(benchmark::oN);
}  // namespace

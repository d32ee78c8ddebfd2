// Reading and building the topology of structured hexahedral meshes of n^3
// elements. The time per element stays flat from 50^3 to 100^3 (the fitted
// complexity is printed as O(N)); peak_rss_MB is the process's peak resident
// memory after the run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "mesh/mesh_file.h"

namespace
{
// Writes the own-format file of the unit cube split into n^3 hexahedra.
std::string WriteStructuredHexMesh(int n)
{
    const std::string base =
        (std::filesystem::temp_directory_path() /
         ("pmx_bench_hex_" + std::to_string(n) + "_" + std::to_string(getpid())))
            .string();
    std::FILE* f = std::fopen((base + ".msh").c_str(), "w");
    const long m = n + 1;
    std::fprintf(f, "#FEM_MSH\n$PCS_TYPE\nGROUNDWATER_FLOW\n$NODES\n%ld\n", m * m * m);
    const double h = 1.0 / n;
    long id = 0;
    for (long k = 0; k < m; ++k)
        for (long j = 0; j < m; ++j)
            for (long i = 0; i < m; ++i)
                std::fprintf(f, "%ld %.12g %.12g %.12g\n", id++, i * h, j * h, k * h);
    std::fprintf(f, "$ELEMENTS\n%ld\n", static_cast<long>(n) * n * n);
    auto node = [m](long i, long j, long k) { return i + m * (j + m * k); };
    id = 0;
    for (long k = 0; k < n; ++k)
        for (long j = 0; j < n; ++j)
            for (long i = 0; i < n; ++i)
                std::fprintf(f, "%ld 0 hex %ld %ld %ld %ld %ld %ld %ld %ld\n", id++, node(i, j, k),
                             node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k),
                             node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1),
                             node(i, j + 1, k + 1));
    std::fprintf(f, "#STOP\n");
    std::fclose(f);
    return base;
}

double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

void BM_ReadAndConstructHexMesh(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string base = WriteStructuredHexMesh(n);
    std::size_t edges = 0;
    for (auto _ : state)
    {
        std::unique_ptr<CFEMesh> mesh = FEMRead(base);
        mesh->ConstructGrid();
        edges = mesh->edge_list.size();
        benchmark::DoNotOptimize(edges);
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
BENCHMARK(BM_ReadAndConstructHexMesh)
    ->Arg(50)
    ->Arg(63)
    ->Arg(79)
    ->Arg(100)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->Complexity(benchmark::oN);
}  // namespace
